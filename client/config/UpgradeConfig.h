// Costs and per-level bonuses of the three upgrades (units, health, damage). Embedded in Config.
#pragma once

#include <cstdint>

#include "engine/scene/FieldRule.h"

namespace Client {

struct UpgradeConfig {
    // Cost of the next purchase as a function of the levels already bought.
    struct Cost {
        int32_t costLevel1 = 0;
        int32_t costLevel2 = 0;
        int32_t costLevel3 = 0;
        int32_t costAddLevel4_9 = 0;
        int32_t costAddLevel10_Infinity = 0;

        // Level 0 costs costLevel1, 1 costLevel2, 2 costLevel3; from 3 on costLevel3 grows by the
        // increment for every level above 2, with the second increment taking over the whole distance
        // from level 10 (so the price jumps there).
        // Past the largest balance the cost stays at it (an unreachable price, never a wrapped one).
        int32_t Get(int level) const {
            if (level <= 0) return costLevel1;  // a negative level (never bought) costs like level 0
            if (level == 1) return costLevel2;
            if (level == 2) return costLevel3;
            const int64_t cost = int64_t{costLevel3} +
                                 int64_t{level - 2} * (level > 9 ? costAddLevel10_Infinity : costAddLevel4_9);
            return cost > INT32_MAX ? INT32_MAX : static_cast<int32_t>(cost);
        }

        // Each number from 0 to kMaxCost: a negative cost would pay the player (and overflow the
        // balance); a larger one is no real price and would wrap at high levels.
        static constexpr int32_t kMaxCost = 1'000'000;
        template <class V>
        void Reflect(V& v) {
            v("costLevel1", costLevel1, engine::Range(0, kMaxCost));
            v("costLevel2", costLevel2, engine::Range(0, kMaxCost));
            v("costLevel3", costLevel3, engine::Range(0, kMaxCost));
            v("costAddLevel4_9", costAddLevel4_9, engine::Range(0, kMaxCost));
            v("costAddLevel10_Infinity", costAddLevel10_Infinity, engine::Range(0, kMaxCost));
        }
    };
    struct Units {
        Cost cost;
        template <class V>
        void Reflect(V& v) {
            v("cost", cost);
        }
    };
    struct Hp {
        Cost cost;
        int32_t multiplier = 0;  // health added per purchased level
        template <class V>
        void Reflect(V& v) {
            v("cost", cost);
            v("multiplier", multiplier);
        }
    };
    struct Damage {
        Cost cost;
        int32_t multipler = 0;  // damage added per purchased level
        template <class V>
        void Reflect(V& v) {
            v("cost", cost);
            v("multipler", multipler);
        }
    };

    Units units;
    Hp hp;
    Damage damage;
    int32_t minLevelForRewarded =
        0;  // carried only; the rewarded gate is AdsConfig.minLevelForRewardedVideos

    template <class V>
    void Reflect(V& v) {
        v("units", units);
        v("hp", hp);
        v("damage", damage);
        v("minLevelForRewarded", minLevelForRewarded);
    }
};

}  // namespace Client
