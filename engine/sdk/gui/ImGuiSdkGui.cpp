#include "engine/sdk/gui/ImGuiSdkGui.h"

#include <imgui.h>

#include <string>

namespace engine::sdk {

bool ImGuiSdkGui::BeginWindow(std::string_view title, bool* open) {
    ImGui::SetNextWindowSize(ImVec2(420, 360), ImGuiCond_FirstUseEver);
    return ImGui::Begin(std::string(title).c_str(), open);
}

void ImGuiSdkGui::EndWindow() { ImGui::End(); }

void ImGuiSdkGui::Text(std::string_view text) { ImGui::TextUnformatted(text.data(), text.data() + text.size()); }

void ImGuiSdkGui::Separator() { ImGui::Separator(); }

bool ImGuiSdkGui::Button(std::string_view label) { return ImGui::Button(std::string(label).c_str()); }

}  // namespace engine::sdk
