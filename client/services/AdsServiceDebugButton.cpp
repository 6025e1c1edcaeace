/*
 * Resets the count before opening the debugger, so presses 5, 10 and 15 each open it; there is no
 * time limit between presses.
 */
#include "client/services/AdsServiceDebugButton.h"

#include "engine/core/Log.h"
#include "engine/sdk/AdsMediationSdk.h"

namespace Client {

namespace {
constexpr int32_t kPressesToOpen = 5;
}

void AdsServiceDebugButton::OnPressed() {
    pressCount += 1;
    if (pressCount < kPressesToOpen) return;
    pressCount = 0;
    engine::Log::Info("ShowMediationDebugger");
    engine::sdk::AdsMediationSdk::Instance().ShowMediationDebugger();
}

void AdsServiceDebugButton::OnPointerClick(const engine::PointerEventData&) {
    OnPressed();
}

}  // namespace Client
