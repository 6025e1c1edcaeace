// LevelGroupLoadSystem: turns level commands into scene requests and saves. The last system of the
// level pipeline and the only one of the first scene's, so a command posted during a run is
// carried out at the end of that run.
#pragma once

#include "client/components/LevelComponents.h"
#include "client/config/LevelGroupConfig.h"
#include "client/services/LevelSaves.h"
#include "client/services/SaveService.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class LevelGroupLoadSystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_nextFilter);
        v(_loadCurrentFilter);
        v(_loadFilter);
        v(_levelSaves);
        v(_levelGroupConfig);
        v(_saveService);
    }
    void Run() override;

private:
    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<LevelNextCmd>>* _nextFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<LevelLoadCurrentCmd>>* _loadCurrentFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<LevelLoadCmd>>* _loadFilter = nullptr;
    LevelSaves* _levelSaves = nullptr;
    LevelGroupConfig* _levelGroupConfig = nullptr;
    SaveService* _saveService = nullptr;
};

}  // namespace Client
