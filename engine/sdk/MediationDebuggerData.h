// What the mediation debugger window shows: the SDK's state, every ad unit it has been asked
// about, and its most recent callbacks. AdsMediationSdk fills it; DrawMediationDebugger lays it
// out with any ISdkGui.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/sdk/AdsSdkTypes.h"
#include "engine/sdk/ISdkGui.h"

namespace engine::sdk {

struct MediationDebuggerData {
    struct AdUnit {
        std::string adUnitId;
        AdFormat format = AdFormat::Interstitial;
        std::string state;      // "idle", "loading", "ready", "showing"
        int loads = 0;          // load requests accepted
        int fills = 0;          // loads that succeeded
        int failures = 0;       // loads that failed
        int shows = 0;          // adverts displayed
        std::string lastError;  // empty when none
    };

    std::string sdkKey;
    bool initializing = false;  // Initialize was called, the SDK has not reported yet
    bool initialized = false;
    SdkConfiguration configuration;
    std::optional<bool> hasUserConsent;     // none until the game forwards a consent
    std::vector<AdUnit> adUnits;            // in the order they were first used
    std::vector<std::string> recentEvents;  // oldest first, at most kMaxRecentEvents
    static constexpr int kMaxRecentEvents = 32;
};

class AdsMediationSdk;

// Draws the debugger window while it is open (closing the window closes the debugger).
void DrawMediationDebugger(ISdkGui& gui, AdsMediationSdk& sdk);

}  // namespace engine::sdk
