// Settings shared by every wave point: how the number of enemies per wave grows with the player's
// units upgrade.
#pragma once

#include <cstdint>

namespace Client {

struct GetWaveUnitsCountConfig {
    enum class Method : int32_t { A_StartCount_PlayerUnitsLevel = 0, B_PlayerUnitsLevel_Random = 1 };

    struct MethodAConfig {
        int32_t unitsLevelMinuend = 0;  // never negative: authored values are kept at 0 or more
        template <class V> void Reflect(V& v) { v("unitsLevelMinuend", unitsLevelMinuend); }
    };
    struct MethodBConfig {
        int32_t termMin = 0;
        int32_t termMax = 5;
        template <class V> void Reflect(V& v) { v("termMin", termMin); v("termMax", termMax); }
    };

    int32_t needPlayerUnitsLevelForApply = 0;
    Method method = Method::A_StartCount_PlayerUnitsLevel;
    MethodAConfig methodAConfig;
    MethodBConfig methodBConfig;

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
    template <class V> void Reflect(V& v) { v("getWaveUnitsCountConfig", getWaveUnitsCountConfig); }
};

}  // namespace Client
