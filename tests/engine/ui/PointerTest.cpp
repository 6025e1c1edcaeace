/*
 * Checks which widget the pointer hits and which events and callbacks follow from it. The hit
 * tests call Layout and HitTest directly, without stepping a frame. The event tests feed the
 * harness a script of pointer input keyed by frame number, step past those frames, and count what
 * the scene's emitter has posted into its ECS world. Those counts add up over a whole test, so
 * later checks include earlier frames.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiTestScene.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEventData.h"

namespace engine {
namespace {

using test::UiTestScene;

// Counts clicks delivered to a component's own callback, a separate route from the Button's
// onClick listeners.
struct ClickCounter : Behaviour {
    int clicks = 0;
    void OnPointerClick(const PointerEventData&) override { ++clicks; }
};

// Screen pixel of a canvas point: the canvas is scaled by 0.5 onto the 540 x 960 screen.
Vector2 Px(Vector2 canvas) {
    return canvas * 0.5f;
}

TEST(UiHitTest, TopmostActiveRaycastTargetWins) {
    struct Case {
        const char* what;
        std::function<void(GameObject& top)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"the later sibling is on top", [](GameObject&) {}, "top"},
        {"an inactive widget is never hit", [](GameObject& t) { t.SetActive(false); }, "bottom"},
        {"a disabled image is not a target",
         [](GameObject& t) { t.GetComponent<Image>()->SetEnabled(false); }, "bottom"},
        {"raycastTarget off lets the pointer through",
         [](GameObject& t) { t.GetComponent<Image>()->raycastTarget = false; }, "bottom"},
        {"a group with alpha 0 is still hit", [](GameObject& t) { t.AddComponent<CanvasGroup>()->alpha = 0; },
         "top"},
        {"a group that does not block raycasts is not",
         [](GameObject& t) { t.AddComponent<CanvasGroup>()->blocksRaycasts = false; }, "bottom"},
    };
    // Each case gets a fresh scene, since the change it applies would otherwise carry over to the
    // next one.
    for (const Case& c : cases) {
        UiTestScene s;
        GameObject* bottom = s.Widget("bottom", {540, 960}, {400, 400});
        GameObject* top = s.Widget("top", {540, 960}, {200, 200});
        c.change(*top);
        auto* ui = EngineModules::Get<UiModule>();
        // No frame is stepped here, so the rects have to be computed before the hit test can use
        // them.
        ui->Layout();
        GameObject* hit = ui->HitTest(Px({540, 960}));
        ASSERT_NE(hit, nullptr) << c.what;
        EXPECT_EQ(hit->name(), c.expected) << c.what;
        // The top widget spans x 440 to 640 and the bottom one 340 to 740, so 735 meets only the
        // bottom one whatever the case changed.
        EXPECT_EQ(ui->HitTest(Px({740 - 5, 960})), bottom) << c.what;  // only the bottom one there
        EXPECT_EQ(ui->HitTest(Px({100, 100})), nullptr) << c.what;
    }
}

TEST(UiHitTest, ChildrenAreLaidOutInTheirParentAndDrawnAboveIt) {
    UiTestScene s;
    GameObject* panel = s.Widget("panel", {300, 300}, {400, 400});
    // The panel's bottom-left corner is at canvas (100, 100), so the child is centred at (450,
    // 450) and spans 400 to 500 on both axes.
    GameObject* child = s.Widget("child", {350, 350}, {100, 100}, panel);  // (350, 350) inside the panel
    auto* ui = EngineModules::Get<UiModule>();
    ui->Layout();
    EXPECT_EQ(ui->HitTest(Px({100 + 350, 100 + 350})), child);
    EXPECT_EQ(ui->HitTest(Px({150, 150})), panel);
    // The local position is added to the anchored placement: the panel moves from x 100..500 to
    // 600..1000 and the child's centre to x 950, which leaves (150, 150) empty.
    panel->transform().SetLocalPosition({500, 0, 0});  // moving the transform moves the subtree
    ui->Layout();
    EXPECT_EQ(ui->HitTest(Px({600 + 350, 100 + 350})), child);
    EXPECT_EQ(ui->HitTest(Px({150, 150})), nullptr);
}

TEST(UiEvents, PressPostsPointerDownAndReleaseOverTheSameWidgetOneClick) {
    UiTestScene s;
    GameObject* w = s.Widget("start", {540, 960}, {300, 200}, nullptr, "lobby.start");
    auto* counter = w->AddComponent<ClickCounter>();
    auto* button = w->AddComponent<Button>();
    int listened = 0;
    button->onClick.AddListener([&] { ++listened; });
    // In screen pixels the widget covers x 195 to 345 and y 430 to 530, so both the press and the
    // release at (276, 482) fall on it.
    ASSERT_TRUE(s.harness->SetInputText(R"({"frame": 1, "pointer": "down", "x": 270, "y": 480}
{"frame": 2, "pointer": "move", "x": 276, "y": 482}
{"frame": 3, "pointer": "up", "x": 276, "y": 482})"));

    s.harness->Step(2);  // frames 0 and 1: pressed, not released
    EXPECT_EQ(s.Count<ecs::UiPointerDownEvent>(), 1);
    EXPECT_EQ(s.NameAt<ecs::UiPointerDownEvent>(0), "lobby.start");
    EXPECT_EQ(s.Count<ecs::UiClickEvent>(), 0);
    // The script has no move before the press, yet the press alone makes the pointer enter the
    // widget.
    EXPECT_EQ(s.Count<ecs::UiPointerEnterEvent>(), 1);

    s.harness->Step(3);
    EXPECT_EQ(s.Count<ecs::UiPointerDownEvent>(), 1);
    EXPECT_EQ(s.Count<ecs::UiPointerUpEvent>(), 1);
    ASSERT_EQ(s.Count<ecs::UiClickEvent>(), 1);
    EXPECT_EQ(s.NameAt<ecs::UiClickEvent>(0), "lobby.start");
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_EQ(listened, 1);
    EXPECT_EQ(s.Count<ecs::UiBeginDragEvent>(), 0);  // moved less than the drag threshold
}

TEST(UiEvents, ReleaseElsewhereIsNoClickAndNamesComeFromAncestors) {
    UiTestScene s;
    GameObject* a = s.Widget("a", {300, 960}, {200, 200}, nullptr, "a");
    s.Widget("icon", {100, 100}, {80, 80}, a);  // unnamed child over a's centre: its events carry "a"
    s.Widget("b", {800, 960}, {200, 200}, nullptr, "b");
    // In pixels, a covers x 100 to 200, its icon 130 to 170 and b 350 to 450. The first press
    // lands on the icon and is released over b. The move of 250 pixels is long enough to start a
    // drag.
    ASSERT_TRUE(s.harness->SetInputText(R"({"frame": 0, "pointer": "down", "x": 150, "y": 480}
{"frame": 1, "pointer": "move", "x": 400, "y": 480}
{"frame": 2, "pointer": "up", "x": 400, "y": 480}
{"frame": 3, "pointer": "down", "x": 150, "y": 480}
{"frame": 4, "pointer": "up", "x": 151, "y": 480})"));
    s.harness->Step(3);
    EXPECT_EQ(s.Count<ecs::UiClickEvent>(), 0);
    ASSERT_EQ(s.Count<ecs::UiPointerUpEvent>(), 1);
    EXPECT_EQ(s.NameAt<ecs::UiPointerUpEvent>(0), "a");  // up goes to the pressed widget
    EXPECT_EQ(s.Count<ecs::UiBeginDragEvent>(), 1);
    EXPECT_EQ(s.Count<ecs::UiEndDragEvent>(), 1);

    s.harness->Step(2);  // press and release on a's unnamed child
    ASSERT_EQ(s.Count<ecs::UiClickEvent>(), 1);
    EXPECT_EQ(s.NameAt<ecs::UiClickEvent>(0), "a");
}

TEST(UiEvents, NonInteractableButtonIgnoresClicksButTheEventIsStillPosted) {
    UiTestScene s;
    GameObject* w = s.Widget("buy", {540, 960}, {300, 200}, nullptr, "upgrade.hp");
    auto* button = w->AddComponent<Button>();
    int listened = 0;
    button->onClick.AddListener([&] { ++listened; });
    GameObject* group = s.root;
    // The group sits on the canvas root, so the button is switched off through its ancestor and
    // not by its own state.
    group->AddComponent<CanvasGroup>()->interactable = false;
    ASSERT_TRUE(s.harness->SetInputText(R"({"frame": 0, "pointer": "down", "x": 270, "y": 480}
{"frame": 1, "pointer": "up", "x": 270, "y": 480})"));
    s.harness->Step(2);
    EXPECT_EQ(listened, 0);
    // Code that reads click events therefore cannot take one as proof that the button was
    // interactable.
    EXPECT_EQ(s.Count<ecs::UiClickEvent>(), 1);
}

TEST(UiEvents, ListenerRemovedDuringInvokeIsSafe) {
    UiAction action;
    int calls = 0;
    // The first listener captures this id by reference, so it sees the value assigned after that
    // listener was added.
    UiAction::ListenerId second = 0;
    action.AddListener([&] {
        ++calls;
        action.RemoveListener(second);
    });
    second = action.AddListener([&] { ++calls; });
    action.Invoke();  // the snapshot still calls both
    action.Invoke();
    // The first Invoke makes two calls and the second one. Removing the same id again on the
    // second pass changes nothing.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(action.listenerCount(), 1);
}

}  // namespace
}  // namespace engine
