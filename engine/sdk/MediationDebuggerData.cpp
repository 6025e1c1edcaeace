/*
 * Draws one frame of the debugger window from a snapshot of the SDK's state. Nothing happens while
 * the debugger is closed. Otherwise the general state comes first, then the ad units, then the
 * recent callbacks, and a request to close is passed to the SDK after the window has ended.
 */
#include "engine/sdk/MediationDebuggerData.h"

#include "engine/sdk/AdsMediationSdk.h"

namespace engine::sdk {

void DrawMediationDebugger(ISdkGui& gui, AdsMediationSdk& sdk) {
    if (!sdk.isMediationDebuggerOpen()) return;
    // Cleared by the window's own close control or by the Close button; both lead to the single
    // close call at the end.
    bool open = true;
    if (gui.BeginWindow("Mediation debugger", &open)) {
        const MediationDebuggerData data = sdk.debuggerData();
        gui.Text("SDK key: " + (data.sdkKey.empty() ? std::string("(none)") : data.sdkKey));
        // The initialised flag is tested first and wins if both flags are set.
        gui.Text(std::string("State: ") + (data.initialized    ? "initialised"
                                           : data.initializing ? "initialising"
                                                               : "not started"));
        if (data.initialized) {
            gui.Text("Consent dialog: " + std::string(ToString(data.configuration.consentDialogState)));
            gui.Text("Country: " + data.configuration.countryCode);
        }
        // The first test asks whether an answer exists, the second reads it, so a refusal is not
        // mistaken for "not set".
        gui.Text(std::string("User consent: ") + (!data.hasUserConsent   ? "not set"
                                                  : *data.hasUserConsent ? "given"
                                                                         : "refused"));
        gui.Separator();
        if (data.adUnits.empty()) gui.Text("No ad units used yet");
        for (const MediationDebuggerData::AdUnit& unit : data.adUnits) {
            gui.Text(std::string(ToString(unit.format)) + " " + unit.adUnitId + ": " + unit.state);
            gui.Text("  loads " + std::to_string(unit.loads) + ", fills " + std::to_string(unit.fills) +
                     ", failures " + std::to_string(unit.failures) + ", shows " + std::to_string(unit.shows));
            if (!unit.lastError.empty()) gui.Text("  last error " + unit.lastError);
        }
        gui.Separator();
        for (const std::string& event : data.recentEvents) gui.Text(event);
        if (gui.Button("Close")) open = false;
    }
    // Outside the if because a collapsed window must be ended too.
    gui.EndWindow();
    if (!open) sdk.CloseMediationDebugger();
}

}  // namespace engine::sdk
