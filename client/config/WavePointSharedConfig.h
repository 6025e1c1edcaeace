// Settings shared by every wave point: how the number of enemies per wave grows with the player's
// units upgrade.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/core/Random.h"

namespace Client {

struct GetWaveUnitsCountConfig {
    enum class Method : int32_t { A_StartCount_PlayerUnitsLevel = 0, B_PlayerUnitsLevel_Random = 1 };

    struct MethodAConfig {
        int32_t unitsLevelMinuend = 0;  // never negative: authored values are kept at 0 or more
        // The wave's own count plus the units levels above the minuend.
        int GetCount(int startCount, int playerUnitsLevel) const {
            return startCount + std::max(playerUnitsLevel - unitsLevelMinuend, 0);
        }
        template <class V>
        void Reflect(V& v) {
            v("unitsLevelMinuend", unitsLevelMinuend);
        }
    };
    struct MethodBConfig {
        int32_t termMin = 0;
        int32_t termMax = 5;
        // The units level plus a random term in [termMin, termMax); the wave's count plays no part.
        int GetCount(int playerUnitsLevel) const {
            return playerUnitsLevel + engine::Random::Range(termMin, termMax);
        }
        template <class V>
        void Reflect(V& v) {
            v("termMin", termMin);
            v("termMax", termMax);
        }
    };

    int32_t needPlayerUnitsLevelForApply = 0;
    Method method = Method::A_StartCount_PlayerUnitsLevel;
    MethodAConfig methodAConfig;
    MethodBConfig methodBConfig;

    // Enemies of a wave whose authored count is `startCount`, for the player's units upgrade level.
    int Get(int startCount, int playerUnitsLevel) const {
        if (needPlayerUnitsLevelForApply >= playerUnitsLevel) return startCount;
        switch (method) {
            case Method::A_StartCount_PlayerUnitsLevel:
                return methodAConfig.GetCount(startCount, playerUnitsLevel);
            case Method::B_PlayerUnitsLevel_Random:
                return methodBConfig.GetCount(playerUnitsLevel);
        }
        return 0;  // a method value no rule knows
    }

    template <class V>
    void Reflect(V& v) {
        v("needPlayerUnitsLevelForApply", needPlayerUnitsLevelForApply);
        v("method", method);
        v("methodAConfig", methodAConfig);
        v("methodBConfig", methodBConfig);
    }
};

struct WavePointSharedConfig {
    GetWaveUnitsCountConfig getWaveUnitsCountConfig;
    template <class V>
    void Reflect(V& v) {
        v("getWaveUnitsCountConfig", getWaveUnitsCountConfig);
    }
};

}  // namespace Client
