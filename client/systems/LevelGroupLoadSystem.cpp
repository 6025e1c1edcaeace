#include "client/systems/LevelGroupLoadSystem.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"

namespace Client {

void LevelGroupLoadSystem::Run() {
    for (int e : *_nextFilter) {
        _world->Get<LevelLoadCmd>(_world->NewEntity()).id = _levelSaves->level + 1;
        _levelSaves->level += 1;
        _world->DestroyEntity(e);
    }
    for (int e : *_loadCurrentFilter) {
        _world->Get<LevelLoadCmd>(_world->NewEntity()).id = _levelSaves->level;
        _world->DestroyEntity(e);
    }
    for (int e : *_loadFilter) {
        const int id = _loadFilter->Get1(e).id;
        int index = 0;
        const LevelGroupConfig::Group* group = _levelGroupConfig->GetGroupWithLevel(id, index);
        if (group == nullptr || group->levels.empty()) {
            engine::Log::Error("LevelGroupLoadSystem: no level scene for level " + std::to_string(id) +
                               ": the level group configuration holds no level");
        } else {
            engine::SceneManager::LoadScene(group->levels[static_cast<size_t>(index)]);
            try {
                _saveService->Save();
            } catch (const std::exception& error) {
                engine::Log::Error(std::string("LevelGroupLoadSystem: SaveService.Save failed: ") + error.what());
            }
        }
        _world->DestroyEntity(e);
    }
}

}  // namespace Client
