// Records of the enemy wave points: one entity per point of the level, alive until the point has
// spawned its last wave or the battle ends.
#pragma once

#include <cstdint>

#include "engine/scene/Ref.h"

namespace Client {

class EnemyWavePoint;

struct WavePoint {
    int32_t id = 0;          // the next wave to spawn, counted over all waves of this point
    float time = 0;          // seconds accumulated towards the next wave
    int32_t waveCount = 0;   // waves this point spawns in all; set on the first run
    int32_t levelRound = 0;  // completed rounds of the level list: one extra wave each
    bool needInit = true;    // waveCount is still to be computed
    engine::Ref<EnemyWavePoint> view;

    void Init(int round, engine::Ref<EnemyWavePoint> point) {
        levelRound = round;
        view = point;
    }
    // Whether a wave follows the current one.
    bool IsWaveIdNotMax() const { return id + 1 < waveCount; }

    static void AutoReset(WavePoint& p) { p = WavePoint{}; }
};

struct WavePointDeleteAllCmd {};  // the battle is over: remove every wave point

}  // namespace Client
