/*
 * Draws the state of the shared advert SDK afresh on each GUI pass and sends button presses back
 * to it. The overlay holds no state of its own: whether an advert shows, its remaining seconds and
 * whether the debugger is open are all asked of the SDK. The advert is drawn first, then the
 * debugger window.
 */
#include "engine/sdk/gui/SdkOverlay.h"

#include <imgui.h>

#include <cmath>
#include <string>

#include "engine/scene/Reflection.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/MediationDebuggerData.h"
#include "engine/sdk/gui/ImGuiSdkGui.h"

namespace engine::sdk {

GS_REGISTER_COMPONENT(SdkOverlay);

void SdkOverlay::OnGUI() {
    // Without an ImGui context, the calls below would dereference a null pointer.
    if (ImGui::GetCurrentContext() == nullptr) return;
    DrawAdvert();
    DrawDebugger();
}

void SdkOverlay::DrawAdvert() {
    AdsMediationSdk& sdk = AdsMediationSdk::Instance();
    // A local copy, so the fields read below do not depend on the SDK keeping its advert after a
    // click.
    const std::optional<ShowingAdvert> advert = sdk.showingAdvert();
    if (!advert) return;

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::SetNextWindowBgAlpha(0.94f);
    // No saved settings, because position and size are forced to the viewport each frame.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
    ImGui::Begin("##advert", nullptr, flags);
    const float width = viewport->Size.x;
    const float height = viewport->Size.y;
    const bool rewarded = advert->format == AdFormat::Rewarded;

    ImGui::SetCursorPos(ImVec2(width * 0.1f, height * 0.3f));
    ImGui::TextUnformatted(rewarded ? "Rewarded video" : "Advertisement");
    ImGui::SetCursorPosX(width * 0.1f);
    ImGui::Text("from %s", advert->info.networkName.c_str());

    // Rounding up keeps the countdown honest: 0.2 s left still shows 1, and 0 appears only once
    // the time is up.
    const int secondsLeft = static_cast<int>(std::ceil(advert->secondsLeft));
    ImGui::SetCursorPos(ImVec2(width * 0.1f, height * 0.45f));
    if (secondsLeft > 0)
        ImGui::Text(rewarded ? "Reward in %d s" : "You can close this in %d s", secondsLeft);
    else
        ImGui::TextUnformatted(rewarded ? "Reward earned" : "Thanks for watching");

    const ImVec2 button(width * 0.8f, height * 0.07f);
    ImGui::SetCursorPos(ImVec2(width * 0.1f, height * 0.6f));
    if (ImGui::Button("Learn more", button)) sdk.ClickAdvert();
    ImGui::SetCursorPos(ImVec2(width * 0.1f, height * 0.6f + button.y * 1.3f));
    // A plain advert cannot be closed before its countdown ends, while a rewarded one can, with a
    // label that warns of the lost reward. The disabled button cannot be pressed, so its result is
    // ignored.
    if (secondsLeft > 0 && !rewarded) {
        ImGui::BeginDisabled();
        ImGui::Button("Close", button);
        ImGui::EndDisabled();
    } else if (ImGui::Button(secondsLeft > 0 ? "Close (no reward)" : "Close", button)) {
        sdk.CloseAdvert();
    }
    ImGui::End();
}

void SdkOverlay::DrawDebugger() {
    AdsMediationSdk& sdk = AdsMediationSdk::Instance();
    if (!sdk.isMediationDebuggerOpen()) return;
    ImGuiSdkGui gui;
    DrawMediationDebugger(gui, sdk);
}

}  // namespace engine::sdk
