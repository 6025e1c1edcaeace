// Upgrade popup limits.
#pragma once

#include <cstdint>

namespace Client {

struct UpgradePopupConfig {
    int32_t unitsMaxLevel = 6;  // the highest units-upgrade level is unitsMaxLevel - 1

    bool IsUnitsMaxLevel(int level) const { return level >= unitsMaxLevel - 1; }

    template <class V>
    void Reflect(V& v) {
        v("unitsMaxLevel", unitsMaxLevel);
    }
};

}  // namespace Client
