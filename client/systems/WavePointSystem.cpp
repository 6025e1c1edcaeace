/*
 * Turns each active wave point into a timed series of enemy spawns. The progress (elapsed time,
 * wave index, wave total) lives in the WavePoint component, while the list of waves is read from
 * the scene view. Run decides when a wave is due, SpawnWave places its enemies, and GetSpawnCount
 * settles how many there are.
 */
#include "client/systems/WavePointSystem.h"

#include <string>

#include "client/config/Idents.h"
#include "client/systems/GameExtension.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

namespace Client {

void WavePointSystem::Run() {
    const float dt = engine::Time::DeltaTime();
    const bool skip = _skipFilter->Count() > 0;
    for (auto e : *_filter) {
        WavePoint& wavePoint = _filter->Get1(e);
        const EnemyWavePoint* point = wavePoint.view.get();
        if (point == nullptr || !point->isActive) continue;
        // Has to come before the index below, where an empty list would mean a modulo by zero.
        if (point->list.empty()) {
            engine::Log::Error("EnemyWavePoint: the wave list is empty; the point is removed",
                               point->gameObject().name());
            _world->DestroyEntity(e);
            continue;
        }
        const int listCount = static_cast<int>(point->list.size());
        if (wavePoint.needInit) {
            // With 3 listed items and levelRound 2 the total is 5, and the modulo below turns wave
            // ids 0..4 into items 0, 1, 2, 0, 1.
            wavePoint.waveCount =
                point->useIncrementWaveCountWithLevel ? listCount + wavePoint.levelRound : listCount;
            wavePoint.needInit = false;
        }

        wavePoint.time += dt;
        const EnemyWavePoint::Item& wave = point->list[static_cast<size_t>(wavePoint.id % listCount)];
        // Replaces the elapsed time instead of adding to it, so a skip leaves just kSkipExtra for
        // the next wave.
        if (skip) wavePoint.time = wave.delay + kSkipExtra;
        if (!(wavePoint.time > wave.delay)) continue;
        // With a delay of 2 s and 2.3 s elapsed, 0.3 s carries over, so uneven frames do not push
        // later waves back.
        wavePoint.time -= wave.delay;

        SpawnWave(*point, wave);
        if (wavePoint.IsWaveIdNotMax())
            wavePoint.id += 1;
        else
            _world->DestroyEntity(e);
    }
}

int WavePointSystem::GetSpawnCount(const EnemyWavePoint& point, const EnemyWavePoint::Item& wave) const {
    if (!point.useIncrementWaveCountWithLevel || wave.ignoreOverrideCount) return wave.count;
    return _sharedConfig->getWaveUnitsCountConfig.Get(wave.count, _upgradeSaves->unitsLevel);
}

int WavePointSystem::SpawnCharacter(const engine::Vector3& position, const engine::Quaternion& rotation,
                                    const engine::Template& prefab) {
    return GameExtension::CreateCharacter(*_world, *_gameService, *_config, prefab, position, rotation,
                                          Idents::Team::EnemyId);
}

void WavePointSystem::SpawnWave(const EnemyWavePoint& point, const EnemyWavePoint::Item& wave) {
    const engine::Template* prefab = wave.prefab.get();
    // Only the spawn is dropped: Run still moves on to the next wave, so a missing template does
    // not hold the point up.
    if (prefab == nullptr) {
        engine::Log::Error("EnemyWavePoint: a wave has no enemy template; it spawns nothing",
                           point.gameObject().name());
        return;
    }
    const engine::Transform& transform = point.transform();
    const engine::Vector3 origin = transform.position();
    const engine::Vector3 right = transform.right();
    const engine::Quaternion rotation = transform.rotation();
    const int count = GetSpawnCount(point, wave);
    // Each enemy gets its own random offset of up to one unit either way along the point's right
    // axis, and all share its rotation.
    for (int i = 0; i < count; ++i)
        SpawnCharacter(origin + right * engine::Random::Range(-1.0f, 1.0f), rotation, *prefab);
}

}  // namespace Client
