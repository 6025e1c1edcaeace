#include "client/systems/LevelGroupLoadSystem.h"

#include <exception>

#include "client/systems/CoinCollectSystem.h"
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
            // The lookup skips empty groups, so an empty one here means there is no level at all.
            engine::Log::Error("LevelGroupLoadSystem: no level scene for level " + std::to_string(id) +
                               (group == nullptr ? ": LevelGroupConfig has no groups"
                                                 : ": no group of LevelGroupConfig holds a level"));
        } else {
            engine::SceneManager::LoadScene(group->levels[static_cast<size_t>(index)]);
            // This world ends with the frame: coins still flying are the player's and must be in
            // the state saved now.
            if (_saveService->moneyService)
                CoinCollectSystem::CreditInFlight(*_world, *_saveService->moneyService);
            try {
                _saveService->Save();
            } catch (const std::exception& error) {
                engine::Log::Error(std::string("LevelGroupLoadSystem: SaveService.Save failed: ") +
                                   error.what());
            }
        }
        _world->DestroyEntity(e);
    }
}

}  // namespace Client
