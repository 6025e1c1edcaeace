#include <gtest/gtest.h>
#include <imgui.h>

#include "UiTestScene.h"
#include "engine/scene/Behaviour.h"

namespace engine {
namespace {

using gstest::UiTestScene;

struct GuiProbe : Behaviour {
    int passes = 0;
    int pressed = 0;
    void OnGUI() override {
        ++passes;
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 300));
        ImGui::Begin("probe");
        if (ImGui::Button("Press", ImVec2(200, 120))) ++pressed;
        ImGui::End();
    }
};

// Headless: the GUI pass runs on the null renderer, scripted input reaches its widgets, and while
// the pointer is over a GUI window the canvas underneath gets no events.
TEST(GuiPass, RunsHeadlessAndTakesThePointerFromTheCanvas) {
    UiTestScene s;
    s.Widget("under", {540, 960}, {1080, 1920}, nullptr, "under");
    auto* probe = GameObject::Create("gui")->AddComponent<GuiProbe>();
    // (100, 880) in engine pixels is 80 px below the top edge: on the button inside the window.
    ASSERT_TRUE(s.harness->SetInputText(R"({"frame": 1, "pointer": "move", "x": 100, "y": 880}
{"frame": 3, "pointer": "down", "x": 100, "y": 880}
{"frame": 5, "pointer": "up", "x": 100, "y": 880}
{"frame": 27, "pointer": "down", "x": 450, "y": 200}
{"frame": 28, "pointer": "up", "x": 450, "y": 200})"));
    s.harness->Step(7);
    EXPECT_EQ(probe->pressed, 1);
    EXPECT_EQ(s.Count<ecs::UiPointerDownEvent>(), 0);
    EXPECT_EQ(s.Count<ecs::UiClickEvent>(), 0);
    s.harness->Step(23);  // outside the window the canvas gets the click again (once it has settled)
    EXPECT_EQ(s.Count<ecs::UiClickEvent>(), 1);
    EXPECT_EQ(probe->passes, 30);
}

}  // namespace
}  // namespace engine
