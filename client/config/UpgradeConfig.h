// Costs and per-level bonuses of the three upgrades (units, health, damage). Embedded in Config.
#pragma once

#include <cstdint>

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
        int32_t Get(int level) const {
            if (level <= 0) return costLevel1;  // a negative level (never bought) costs like level 0
            if (level == 1) return costLevel2;
            if (level == 2) return costLevel3;
            return costLevel3 + (level - 2) * (level > 9 ? costAddLevel10_Infinity : costAddLevel4_9);
        }

        template <class V>
        void Reflect(V& v) {
            v("costLevel1", costLevel1);
            v("costLevel2", costLevel2);
            v("costLevel3", costLevel3);
            v("costAddLevel4_9", costAddLevel4_9);
            v("costAddLevel10_Infinity", costAddLevel10_Infinity);
        }
    };
    struct Units {
        Cost cost;
        template <class V> void Reflect(V& v) { v("cost", cost); }
    };
    struct Hp {
        Cost cost;
        int32_t multiplier = 0;  // health added per purchased level
        template <class V> void Reflect(V& v) { v("cost", cost); v("multiplier", multiplier); }
    };
    struct Damage {
        Cost cost;
        int32_t multipler = 0;  // damage added per purchased level
        template <class V> void Reflect(V& v) { v("cost", cost); v("multipler", multipler); }
    };

    Units units;
    Hp hp;
    Damage damage;
    int32_t minLevelForRewarded = 0;  // carried only; the rewarded gate is AdsConfig.minLevelForRewardedVideos

    template <class V>
    void Reflect(V& v) {
        v("units", units);
        v("hp", hp);
        v("damage", damage);
        v("minLevelForRewarded", minLevelForRewarded);
    }
};

}  // namespace Client
