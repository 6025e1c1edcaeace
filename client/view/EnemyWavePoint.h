// EnemyWavePoint: a place in the level where enemies enter, with its own list of timed waves.
// The transform gives the spawn position, the line enemies stand on (its right axis) and the way
// they face. WavePointSystem drives it; the view itself only holds the authored settings.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldRule.h"
#include "engine/scene/Template.h"

namespace Client {

class EnemyWavePoint final : public engine::Behaviour {
public:
    struct Item {
        float delay = 0;  // seconds after the previous wave of this point (after battle start for the first)
        engine::AssetRef<engine::Template> prefab;  // character template of the enemy
        int32_t count = 0;                          // enemies before the shared count rule
        bool ignoreOverrideCount = false;           // use `count` as it is
        template <class V>
        void Reflect(V& v) {
            v("delay", delay, engine::Range(0, 3600));  // seconds
            v("prefab", prefab);
            v("count", count, engine::Range(0, 100));  // a wave is spawned in one frame
            v("ignoreOverrideCount", ignoreOverrideCount);
        }
    };

    bool isActive = true;  // an inactive point spawns nothing (and its entity blocks the win)
    // One extra wave per completed round of the level list, and the shared enemy-count rule.
    bool useIncrementWaveCountWithLevel = true;
    std::vector<Item> list;  // the waves in order; repeated from the first when more are due

    template <class V>
    void Reflect(V& v) {
        v("isActive", isActive);
        v("useIncrementWaveCountWithLevel", useIncrementWaveCountWithLevel);
        v("list", list);
    }
};

}  // namespace Client
