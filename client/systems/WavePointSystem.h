// WavePointSystem: runs every wave point of the battle. A point counts frame time; when the delay of
// its current wave has passed it spawns that wave's enemies side by side across the point and moves
// on, keeping the excess time for the next wave; after its last wave its entity goes, which is what
// the win test counts. A WavePointSkipTimerCmd (no enemy left alive) makes the next wave of every
// point due at once. At most one wave per point per frame.
//
// The wave list repeats from the first item when a point spawns more waves than it lists (one
// extra per completed level round). A point whose list is empty could never finish, so it is
// reported and removed at its first run instead of blocking the win for the whole battle.
#pragma once

#include "client/components/BattleEvents.h"
#include "client/components/WaveComponents.h"
#include "client/config/Config.h"
#include "client/config/WavePointSharedConfig.h"
#include "client/services/GameService.h"
#include "client/services/UpgradeSaves.h"
#include "client/view/EnemyWavePoint.h"
#include "engine/core/Math.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class WavePointSystem final : public engine::ecs::IRunSystem {
public:
    // Seconds a skipped timer holds beyond the wave's delay: enough to pass the strict comparison.
    static constexpr float kSkipExtra = 0.05f;

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_filter);
        v(_skipFilter);
        v(_gameService);
        v(_config);
        v(_upgradeSaves);
        v(_sharedConfig);
    }
    void Run() override;

    // Enemies of `wave` at `point`: the authored count, or the shared rule for the units level.
    int GetSpawnCount(const EnemyWavePoint& point, const EnemyWavePoint::Item& wave) const;
    // One enemy (team 1) from `prefab`; -1 when it cannot be created.
    int SpawnCharacter(const engine::Vector3& position, const engine::Quaternion& rotation,
                       const engine::Template& prefab);

private:
    void SpawnWave(const EnemyWavePoint& point, const EnemyWavePoint::Item& wave);

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<WavePoint>>* _filter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<WavePointSkipTimerCmd>>* _skipFilter = nullptr;
    GameService* _gameService = nullptr;
    Config* _config = nullptr;
    UpgradeSaves* _upgradeSaves = nullptr;
    WavePointSharedConfig* _sharedConfig = nullptr;
};

}  // namespace Client
