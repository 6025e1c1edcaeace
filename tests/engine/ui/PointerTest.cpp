#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "UiTestScene.h"
#include "engine/core/Paths.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEventData.h"

namespace engine {
namespace {

using gstest::UiTestScene;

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
    ASSERT_TRUE(s.harness->SetInputText(R"({"frame": 21, "pointer": "down", "x": 270, "y": 480}
{"frame": 22, "pointer": "move", "x": 276, "y": 482}
{"frame": 23, "pointer": "up", "x": 276, "y": 482})"));

    s.harness->Step(22);  // to frame 21: pressed, not released
    EXPECT_EQ(s.Count<ecs::UiPointerDownEvent>(), 1);
    EXPECT_EQ(s.NameAt<ecs::UiPointerDownEvent>(0), "lobby.start");
    EXPECT_EQ(s.Count<ecs::UiClickEvent>(), 0);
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
    ASSERT_TRUE(s.harness->SetInputText(R"({"frame": 20, "pointer": "down", "x": 150, "y": 480}
{"frame": 21, "pointer": "move", "x": 400, "y": 480}
{"frame": 22, "pointer": "up", "x": 400, "y": 480}
{"frame": 23, "pointer": "down", "x": 150, "y": 480}
{"frame": 24, "pointer": "up", "x": 151, "y": 480})"));
    s.harness->Step(23);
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
    group->AddComponent<CanvasGroup>()->interactable = false;
    ASSERT_TRUE(s.harness->SetInputText(R"({"frame": 20, "pointer": "down", "x": 270, "y": 480}
{"frame": 21, "pointer": "up", "x": 270, "y": 480})"));
    s.harness->Step(22);
    EXPECT_EQ(listened, 0);
    EXPECT_EQ(s.Count<ecs::UiClickEvent>(), 1);
}

// Press and release in consecutive frames, counted from the harness's start (1/60 s a frame).
std::string TapAt(long frame, Vector2 px) {
    const std::string at = ", \"x\": " + std::to_string(px.x) + ", \"y\": " + std::to_string(px.y) + "}\n";
    return "{\"frame\": " + std::to_string(frame) + ", \"pointer\": \"down\"" + at +
           "{\"frame\": " + std::to_string(frame + 1) + ", \"pointer\": \"up\"" + at;
}

// However a widget comes into view, it takes no press for its first 0.3 s (18 frames of 1/60 s):
// taps 2 and 12 frames after it appeared are nobody's; a tap 20 frames after is its own.
TEST(UiEvents, AWidgetShownAnewTakesNoPressForItsFirstMoment) {
    struct Case {
        const char* what;
        std::function<void(GameObject&panel, GameObject&widget, Canvas&canvas)> hide, show;
    };
    const Case cases[] = {
        {"its panel switched on", [](GameObject& p, GameObject&, Canvas&) { p.SetActive(false); },
         [](GameObject& p, GameObject&, Canvas&) { p.SetActive(true); }},
        {"the widget switched on", [](GameObject&, GameObject& w, Canvas&) { w.SetActive(false); },
         [](GameObject&, GameObject& w, Canvas&) { w.SetActive(true); }},
        {"its canvas enabled again", [](GameObject&, GameObject&, Canvas& c) { c.SetEnabled(false); },
         [](GameObject&, GameObject&, Canvas& c) { c.SetEnabled(true); }},
        {"its button made interactable",
         [](GameObject&, GameObject& w, Canvas&) { w.GetComponent<Button>()->interactable = false; },
         [](GameObject&, GameObject& w, Canvas&) { w.GetComponent<Button>()->interactable = true; }},
        {"a group above blocking raycasts again",
         [](GameObject& p, GameObject&, Canvas&) { p.AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         [](GameObject& p, GameObject&, Canvas&) { p.GetComponent<CanvasGroup>()->blocksRaycasts = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiTestScene s;
        GameObject* panel = s.Widget("panel", {540, 960}, {1080, 1920});
        GameObject* w = s.Widget("restart", {540, 960}, {300, 200}, panel, "fail.restart");
        auto* button = w->AddComponent<Button>();
        int listened = 0;
        button->onClick.AddListener([&] { ++listened; });
        c.hide(*panel, *w, *s.canvas);
        s.harness->Step(30);
        c.show(*panel, *w, *s.canvas);
        const long shown = s.harness->frame();  // the widget is first seen in this frame
        const Vector2 at = Px({540, 960});
        ASSERT_TRUE(s.harness->SetInputText(TapAt(shown + 2, at) + TapAt(shown + 12, at)));
        s.harness->Step(16);
        EXPECT_EQ(s.Count<ecs::UiPointerDownEvent>(), 0);
        EXPECT_EQ(s.Count<ecs::UiPointerUpEvent>(), 0);
        EXPECT_EQ(s.Count<ecs::UiClickEvent>(), 0);
        EXPECT_EQ(listened, 0);

        ASSERT_TRUE(s.harness->SetInputText(TapAt(shown + 20, at)));
        s.harness->Step(8);
        ASSERT_EQ(s.Count<ecs::UiPointerDownEvent>(), 1);
        EXPECT_EQ(s.NameAt<ecs::UiPointerDownEvent>(0), "fail.restart");
        EXPECT_EQ(s.Count<ecs::UiClickEvent>(), 1);
        EXPECT_EQ(listened, 1);
    }
}

// A click needs its press to have begun on the widget after the widget last appeared, however long
// the press is then held.
TEST(UiEvents, AClickNeedsAPressThatBeganOnTheWidgetSinceItAppeared) {
    struct Case {
        const char* what;
        bool hiddenAtPress;   // the widget comes into view under the held pointer
        bool blinkWhileHeld;  // pressed on the settled widget, which is switched off and on again
        int clicks;
    };
    const Case cases[] = {
        {"pressed on it and held", false, false, 1},
        {"pressed before it appeared", true, false, 0},
        {"switched off and on while held", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiTestScene s;
        GameObject* w = s.Widget("next", {540, 960}, {300, 200}, nullptr, "win.next");
        if (c.hiddenAtPress) w->SetActive(false);
        s.harness->Step(30);
        const Vector2 at = Px({540, 960});
        const std::string xy =
            ", \"x\": " + std::to_string(at.x) + ", \"y\": " + std::to_string(at.y) + "}\n";
        const long now = s.harness->frame();
        ASSERT_TRUE(s.harness->SetInputText("{\"frame\": " + std::to_string(now) + ", \"pointer\": \"down\"" +
                                            xy + "{\"frame\": " + std::to_string(now + 40) +
                                            ", \"pointer\": \"up\"" + xy));
        s.harness->Step(2);
        if (c.hiddenAtPress) w->SetActive(true);
        if (c.blinkWhileHeld) {
            w->SetActive(false);
            s.harness->Step();
            w->SetActive(true);
        }
        s.harness->Step(40);
        EXPECT_EQ(s.Count<ecs::UiClickEvent>(), c.clicks);
    }
}

// Quick taps at one spot are one burst (each within 0.3 s of the last release and near the last
// press). A burst that began before a widget appeared never reaches it, however long it goes on;
// a pause or another spot starts a new burst; a burst on a settled widget counts every tap.
TEST(UiEvents, ABurstOfTapsReachesOnlyWidgetsThatWereThereWhenItBegan) {
    struct Case {
        const char* what;
        bool widgetFromStart;  // else it appears under the burst after its first tap
        int pauseBeforeLast;   // frames between the burst and one more tap (0: none)
        float lastTapOffset;   // canvas units the extra tap lands away from the burst
        int clicks;
    };
    const Case cases[] = {
        {"a settled widget takes each tap", true, 0, 0, 12},
        {"a burst begun before it appeared", false, 0, 0, 0},
        {"then a tap after a pause", false, 30, 0, 1},
        {"then a tap at another spot of it", false, 3, 120, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiTestScene s;
        GameObject* w = s.Widget("card", {540, 960}, {400, 300}, nullptr, "upgrade.hp");
        if (!c.widgetFromStart) w->SetActive(false);
        s.harness->Step(30);
        const long start = s.harness->frame();
        std::string script;
        for (int i = 0; i < 12; ++i) script += TapAt(start + 1 + 3 * i, Px({540, 960}));  // 20 taps a second
        const long end = start + 1 + 3 * 12;
        if (c.pauseBeforeLast > 0) script += TapAt(end + c.pauseBeforeLast, Px({540 + c.lastTapOffset, 960}));
        ASSERT_TRUE(s.harness->SetInputText(script));
        s.harness->Step(2);
        w->SetActive(true);  // shown after the first tap, well before the burst ends (0.6 s)
        s.harness->Step(static_cast<int>(end - start) + c.pauseBeforeLast + 4);
        EXPECT_EQ(s.Count<ecs::UiClickEvent>(), c.clicks);
    }
}

// The fresh-widget time is "ui.freshWidgetSeconds" of assets/settings.json; a bad entry is an
// error naming the file, the entry and what it should be, and the default stands.
TEST(UiEvents, TheFreshWidgetTimeIsASettingOfTheAssets) {
    struct Case {
        const char* file;  // nullptr: no settings file
        float seconds;
        const char* error;  // "" for none
    };
    const Case cases[] = {
        {R"({"firstScene": "Init", "ui": {"freshWidgetSeconds": 0.1}})", 0.1f, ""},
        {nullptr, UiModule::kDefaultFreshWidgetSeconds, ""},
        {R"({"ui": {"freshWidgetSeconds": "soon"}})", UiModule::kDefaultFreshWidgetSeconds,
         "settings.json: /ui/freshWidgetSeconds: seconds from 0 to 5"},
        {R"({"ui": {"freshWidgetSecs": 1}})", UiModule::kDefaultFreshWidgetSeconds,
         "no UI setting of this name"},
    };
    const std::filesystem::path assets = Paths::AssetsRoot();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gs_ui_settings-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : "no file");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        if (c.file != nullptr) std::ofstream(dir / "settings.json") << c.file;
        Paths::SetAssetsRoot(dir);
        {
            UiTestScene s;
            s.Widget("card", {540, 960}, {300, 200}, nullptr, "upgrade.hp");
            EXPECT_FLOAT_EQ(UiModule::freshWidgetSeconds(), c.seconds);
            if (*c.error != '\0') {
                EXPECT_TRUE(s.harness->log().Contains(c.error));
            } else {
                EXPECT_FALSE(s.harness->log().Contains("UiModule"));
            }
            // A tap 8 frames (0.13 s) after the widget appeared counts only with the short setting.
            ASSERT_TRUE(s.harness->SetInputText(TapAt(8, Px({540, 960}))));
            s.harness->Step(12);
            EXPECT_EQ(s.Count<ecs::UiClickEvent>(), c.seconds < 0.13f ? 1 : 0);
        }
    }
    Paths::SetAssetsRoot(assets);
    std::filesystem::remove_all(dir);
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
