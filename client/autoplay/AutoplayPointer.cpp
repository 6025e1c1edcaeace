/*
 * Draws a ring at the current mouse position on ImGui's foreground list, with a translucent disc
 * inside while button 0 is down.
 */
#include "client/autoplay/AutoplayPointer.h"

#include <imgui.h>

#include "engine/core/Input.h"
#include "engine/render/Screen.h"
#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(AutoplayPointer);

void AutoplayPointer::OnGUI() {
    if (ImGui::GetCurrentContext() == nullptr) return;
    const engine::Vector2 p = engine::Input::MousePosition();
    // Input counts pixels from the bottom-left corner; the GUI from the top-left.
    const ImVec2 at(p.x, static_cast<float>(engine::Screen::height()) - p.y);
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    const bool held = engine::Input::GetMouseButton(0);
    // Drawn back to front: the disc, a 4-pixel dark ring, then a 2-pixel white one that leaves
    // dark edges, visible on any background.
    if (held) draw->AddCircleFilled(at, 14.0f, IM_COL32(255, 220, 60, 150), 24);
    draw->AddCircle(at, 16.0f, IM_COL32(20, 20, 20, 230), 24, 4.0f);
    draw->AddCircle(at, 16.0f, IM_COL32(255, 255, 255, 255), 24, 2.0f);
}

}  // namespace Client
