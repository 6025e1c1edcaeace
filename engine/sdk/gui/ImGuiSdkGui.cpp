/*
 * Forwards each drawing call to Dear ImGui, copying text only where ImGui needs a terminated
 * string.
 */
#include "engine/sdk/gui/ImGuiSdkGui.h"

#include <imgui.h>

#include <string>

namespace engine::sdk {

bool ImGuiSdkGui::BeginWindow(std::string_view title, bool* open) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // Applies only while ImGui has no stored placement for the window, so a player's move or
    // resize stays. A 1000 x 2000 viewport gives offset (40, 120) and size 920 x 1000.
    ImGui::SetNextWindowPos(
        ImVec2(viewport->Pos.x + viewport->Size.x * 0.04f, viewport->Pos.y + viewport->Size.y * 0.06f),
        ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(viewport->Size.x * 0.92f, viewport->Size.y * 0.5f),
                             ImGuiCond_FirstUseEver);
    return ImGui::Begin(std::string(title).c_str(), open);
}

void ImGuiSdkGui::EndWindow() {
    ImGui::End();
}

void ImGuiSdkGui::Text(std::string_view text) {
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

void ImGuiSdkGui::Separator() {
    ImGui::Separator();
}

// ImGui also derives the button's identity from its label, so equal labels in one window clash.
bool ImGuiSdkGui::Button(std::string_view label) {
    return ImGui::Button(std::string(label).c_str());
}

}  // namespace engine::sdk
