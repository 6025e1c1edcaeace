// The shipped first level at seven screen shapes, phones upright and on their side, tablets and a
// desktop window: the lobby with its level-group and upgrade popups, the battle HUD with the
// first-shot hint and a player aiming, the win and the fail panels. Each screen is rendered
// offscreen and written to build/screenshots/shapes/<width>x<height>_<screen>.png for a person to
// look at; the checks come from the canvas's own rects: every button inside the screen's safe
// area, the panels of a screen apart from each other, every label's text inside its rect, the
// hint clear of the trajectory and its marker, and the ground in front of the gate under no HUD
// panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "client/components/UiComponents.h"
#include "client/debug/GameDebugWindow.h"
#include "client/systems/UiClickRouterSystem.h"
#include "client/view/SlingshotView.h"
#include "client/view/TrajectoryLine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderOptions.h"
#include "engine/render/Screen.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/ImGuiLayer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiMesh.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

struct Shape {
    int width, height;
    engine::ScreenInsets safeArea;  // pixels
};
// The last: a tall phone whose notch and home bar take 120 and 60 pixels off its top and bottom.
const Shape kShapes[] = {{540, 960},  {720, 1280}, {1080, 2400}, {390, 844},
                         {768, 1024}, {1024, 768}, {1280, 720},  {1080, 2400, {0, 120, 0, 60}}};

std::string ShapeName(const Shape& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height) + (s.safeArea.top > 0 ? "_notch" : "");
}

bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
    const float w = std::min(a.max().x, b.max().x) - std::max(a.min.x, b.min.x);
    const float h = std::min(a.max().y, b.max().y) - std::max(a.min.y, b.min.y);
    return w > 0.5f && h > 0.5f;  // touching edges is fine
}
bool Inside(const engine::UiRect& inner, const engine::UiRect& outer) {
    constexpr float kSlack = 0.5f;
    return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
           inner.max().x <= outer.max().x + kSlack && inner.max().y <= outer.max().y + kSlack;
}
std::string Text(const engine::UiRect& r) {
    char s[96];
    std::snprintf(s, sizeof s, "[%.0f,%.0f .. %.0f,%.0f]", r.min.x, r.min.y, r.max().x, r.max().y);
    return s;
}

class ScreenShapesTest : public gstest::LevelFixture, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        engine::Screen::SetSize(GetParam().width, GetParam().height);
        engine::RenderOptions::Get().width = GetParam().width;  // the offscreen window's size
        engine::RenderOptions::Get().height = GetParam().height;
        engine::RenderOptions::Get().forceGraphics = true;
        engine::Screen::SetSafeAreaInsets(GetParam().safeArea);
        EnterFromFirstScene(0);
        auto* render = engine::EngineModules::Get<engine::RenderModule>();
        if (render == nullptr || !render->hasGraphics())
            GTEST_SKIP() << "no GL context (offscreen driver unavailable)";
        root = canvas->gameObject().GetComponent<engine::Canvas>();
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override {
        LevelFixture::TearDown();
        engine::RenderOptions::Get().forceGraphics = false;
        engine::RenderOptions::Get().width = 540;
        engine::RenderOptions::Get().height = 960;
        engine::Screen::SetSize(540, 960);
        engine::Screen::SetSafeAreaInsets({});
    }

    // Renders the current frame and keeps it as <shape>_<name>.png.
    void Save(const std::string& name) {
        const std::filesystem::path dir = std::filesystem::path(GS_SCREENSHOT_DIR) / "shapes";
        std::filesystem::create_directories(dir);
        const std::string path = (dir / (ShapeName(GetParam()) + "_" + name + ".png")).string();
        EXPECT_TRUE(engine::Screenshot::Save(path, GetParam().width, GetParam().height)) << path;
    }

    engine::UiRect RectOf(const engine::GameObject& o) {
        const auto r = engine::CanvasRectOf(o.transform());
        EXPECT_TRUE(r.has_value()) << o.name();
        return r.value_or(engine::UiRect{});
    }
    engine::GameObject& Find(const std::string& path) {
        engine::Transform* t = canvas->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t ? t->gameObject() : canvas->gameObject();
    }
    engine::UiRect ScreenRect() const { return root->rootRect(); }
    engine::UiRect SafeRect() const { return root->safeRect(); }
    float Ppu() const { return root->scaleFactor(); }

    template <class T>
    std::vector<T*> Visible() {
        std::vector<T*> out;
        canvas->gameObject().ForEachComponentInChildren<T>([&](T& c) {
            if (c.isActiveAndEnabled()) out.push_back(&c);
        });
        return out;
    }

    // Every visible button inside the safe area, every visible label's laid-out text inside its
    // rect and on screen, and the named panels apart from each other.
    void ExpectLaidOut(const std::string& screen, const std::vector<std::string>& panels) {
        SCOPED_TRACE(screen);
        harness->Step();
        const engine::UiRect safe = SafeRect();
        for (engine::Button* b : Visible<engine::Button>()) {
            const engine::UiRect r = RectOf(b->gameObject());
            EXPECT_TRUE(Inside(r, safe))
                << "button " << b->gameObject().name() << " " << Text(r) << " outside " << Text(safe);
        }
        auto* ui = engine::EngineModules::Get<engine::UiModule>();
        for (engine::Text* t : Visible<engine::Text>()) {
            if (t->text.empty() || t->color.a <= 0) continue;
            const engine::UiRect r = RectOf(t->gameObject());
            engine::UiMesh mesh;
            engine::TextDraw d;
            d.rect = r;
            d.text = t->text;
            d.fontSize = t->fontSize;
            d.pixelsPerUnit = Ppu();
            d.lineSpacing = t->lineSpacing;
            d.alignment = t->alignment;
            d.wrap = t->wrap;
            mesh.AddText(d, ui->Font(t->font));
            engine::UiRect ink{r.center(), {0, 0}};
            bool first = true;
            for (const engine::UiVertex& v : mesh.vertices()) {
                const engine::Vector2 lo = first ? v.position : glm::min(ink.min, v.position);
                const engine::Vector2 hi = first ? v.position : glm::max(ink.max(), v.position);
                ink = {lo, hi - lo};
                first = false;
            }
            // The glyphs' boxes reach a little past the line (accents, descenders): two pixels.
            const float slack = 2.0f / Ppu();
            const engine::UiRect padded{r.min - engine::Vector2(slack), r.size + engine::Vector2(2 * slack)};
            EXPECT_TRUE(Inside(ink, padded))
                << "\"" << t->text << "\" " << Text(ink) << " cut by its rect " << Text(r);
            EXPECT_TRUE(Inside(ink, ScreenRect())) << "\"" << t->text << "\" " << Text(ink) << " off screen";
        }
        std::vector<std::pair<std::string, engine::UiRect>> rects;
        for (const std::string& p : panels) {
            engine::GameObject& o = Find(p);
            ASSERT_TRUE(o.activeInHierarchy()) << p;
            rects.emplace_back(p, RectOf(o));
            EXPECT_TRUE(Inside(rects.back().second, ScreenRect())) << p << " " << Text(rects.back().second);
        }
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(Overlap(rects[i].second, rects[j].second))
                    << rects[i].first << " " << Text(rects[i].second) << " overlaps " << rects[j].first << " "
                    << Text(rects[j].second);
        Save(screen);
    }

    // A window pixel (origin bottom-left) of a world point, in canvas units; false behind the camera.
    bool OnCanvas(const engine::Vector3& world, engine::Vector2* out) const {
        const engine::Vector3 p = engine::Camera::main()->WorldToScreenPoint(world);
        *out = engine::Vector2(p.x, p.y) / Ppu();
        return p.z > 0;
    }

    engine::Canvas* root = nullptr;
};

const std::vector<std::string> kLobbyPanels = {"TopBar",
                                               "LobbyScreen/Settings",
                                               "LobbyScreen/LevelGroupPopup",
                                               "LobbyScreen/UpgradePopup",
                                               "LobbyScreen/StartButton",
                                               "DebugButton"};
const std::vector<std::string> kBattlePanels = {"TopBar", "GameScreen/DoorHealth",
                                                "GameScreen/SlingshotQueuePopup", "GameScreen/GameHelpPopup",
                                                "DebugButton"};

TEST_P(ScreenShapesTest, LobbyBattleAndWinLayOut) {
    ExpectLaidOut("lobby", kLobbyPanels);

    StartBattle();
    auto& helpers = world().GetFilter<engine::ecs::Filter<engine::ecs::Inc<UiGameHelper>>>();
    ASSERT_EQ(helpers.Count(), 1);
    world().Get<UiGameHelper>(helpers.Entity(0)).time = 3.0f;  // the hint is due
    harness->Step(2);
    engine::GameObject& hint = *canvas->gameHelpPopup;
    ASSERT_TRUE(hint.activeInHierarchy());
    ExpectLaidOut("battle", kBattlePanels);

    // The ground in front of the gate, where the enemies stand to break it, is under no HUD panel.
    auto& doors = world().GetFilter<engine::ecs::Filter<engine::ecs::Inc<Door>>>();
    ASSERT_EQ(doors.Count(), 1);
    const engine::Transform* gate = service().doorTarget.transform.get();
    ASSERT_NE(gate, nullptr);
    for (float dx : {-2.0f, 0.0f, 2.0f}) {
        engine::Vector2 p;
        if (!OnCanvas(gate->position() + engine::Vector3(dx, 0, 2.0f), &p)) continue;
        for (const std::string& panel : kBattlePanels)
            EXPECT_FALSE(RectOf(Find(panel)).Contains(p))
                << "the ground before the gate (" << dx << ") is under " << panel;
    }

    // A player aiming, from a short pull to a long one pulled to the side, in one press: the hint
    // fades while the pointer is down and stays clear of the path and of its marker's ring.
    const Shape s = GetParam();
    const SlingshotView* sling = engine::FindObjectOfType<SlingshotView>();
    ASSERT_TRUE(sling != nullptr && sling->trajectoryView && sling->trajectoryMarker);
    const engine::Vector2 press(s.width * 0.5f, s.height * 0.5f);
    engine::Vector2 at = press;
    struct Pull {
        const char* name;
        float dx, dy;  // screen fractions from the press
    };
    bool pressed = false;
    for (const Pull& pull :
         {Pull{"aim_short", 0, -0.05f}, Pull{"aim_mid", 0, -0.2f}, Pull{"aim_long", 0.15f, -0.35f}}) {
        SCOPED_TRACE(pull.name);
        const long f = harness->frame();
        std::string script;
        if (!pressed)
            script = "{\"frame\": " + std::to_string(f) +
                     ", \"pointer\": \"down\", \"x\": " + std::to_string(press.x) +
                     ", \"y\": " + std::to_string(press.y) + "}\n";
        pressed = true;
        const engine::Vector2 to = press + engine::Vector2(pull.dx * s.width, pull.dy * s.height);
        for (int i = 1; i <= 8; ++i) {
            const engine::Vector2 p = at + (to - at) * (static_cast<float>(i) / 8);
            script += "{\"frame\": " + std::to_string(f + i) +
                      ", \"pointer\": \"move\", \"x\": " + std::to_string(p.x) +
                      ", \"y\": " + std::to_string(p.y) + "}\n";
        }
        at = to;
        ASSERT_TRUE(harness->SetInputText(script));
        harness->Step(16);  // moved, and the camera has caught up
        const TrajectoryLine& path = *sling->trajectoryView;
        ASSERT_GT(path.GetCount(), 1);
        const engine::UiRect hintRect = RectOf(hint);
        for (int i = 0; i < path.GetCount(); ++i) {
            engine::Vector2 p;
            if (OnCanvas(path.GetPoint(i), &p)) {
                EXPECT_FALSE(hintRect.Contains(p)) << "trajectory point " << i;
            }
        }
        const engine::Vector3 centre = sling->trajectoryMarker->position();
        for (const engine::Vector3& edge : {engine::Vector3(1, 0, 0), engine::Vector3(-1, 0, 0),
                                            engine::Vector3(0, 0, 1), engine::Vector3(0, 0, -1)}) {
            engine::Vector2 p;  // the ring's edge, 1 m from its centre
            if (OnCanvas(centre + edge, &p)) {
                EXPECT_FALSE(hintRect.Contains(p))
                    << "marker ring at " << p.x << "," << p.y << " hint " << Text(hintRect);
            }
        }
        const engine::CanvasGroup* fade = hint.GetComponent<engine::CanvasGroup>();
        ASSERT_NE(fade, nullptr);
        EXPECT_LT(fade->alpha, 0.3f) << "the hint fades while the pointer is down";
        if (pull.dy != -0.2f) Save(pull.name);
    }

    Post<EnemyAllDeadEvent>();  // the battle is won
    harness->StepSeconds(0.5);
    ExpectLaidOut("win", {"TopBar", "WinScreen/Panel"});
    EXPECT_EQ(helpers.Count(), 1) << "the hint lives until the first launch";
    EXPECT_FALSE(hint.activeInHierarchy()) << "but it went with the battle's screen";
    engine::GameObject& panel = Find("WinScreen/Panel");
    for (const char* part : {"WinScreen/Panel/Title", "WinScreen/Panel/NextButton", "WinScreen/Panel/Stars"})
        EXPECT_TRUE(Inside(RectOf(Find(part)), RectOf(panel))) << part;
}

TEST_P(ScreenShapesTest, FailLaysOut) {
    StartBattle();
    Post<DoorDestroyEvent>();  // the gate falls
    harness->Step(3);
    ExpectLaidOut("fail", {"TopBar", "FailScreen/Panel"});
    engine::GameObject& panel = Find("FailScreen/Panel");
    for (const char* part : {"FailScreen/Panel/Title", "FailScreen/Panel/RestartButton"})
        EXPECT_TRUE(Inside(RectOf(Find(part)), RectOf(panel))) << part;

    // The debug window over it: text scaled by the screen's shorter side, every control on screen.
    PostUi<engine::ecs::UiClickEvent>("debug_window_open");
    harness->Step(3);
    UiClickRouterSystem::SetDebugWindowFactory(nullptr);
    GameDebugWindow* debug = engine::FindObjectOfType<GameDebugWindow>();
    ASSERT_NE(debug, nullptr);
    const Shape s = GetParam();
    EXPECT_NEAR(debug->window().fontPixels(), 30.0f * engine::ImGuiLayer::ScreenScale(s.width, s.height),
                1e-3f);
    EXPECT_GE(debug->window().fontPixels(), 21.0f) << "readable";
    for (const auto& c : debug->window().lastPass()) {
        EXPECT_GE(c.minX, 0) << c.name;
        EXPECT_LE(c.maxX, s.width) << c.name;
        EXPECT_LE(c.maxY, s.height) << c.name;
    }
    Save("debug");
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapesTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& p) { return ShapeName(p.param); });

}  // namespace
}  // namespace Client
