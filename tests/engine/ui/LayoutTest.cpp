#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/RectLayout.h"

namespace engine {
namespace {

TEST(RectLayout, AnchorsPivotAndScale) {
    const UiRect parent{{0, 0}, {1080, 1920}};
    struct Case {
        const char* what;
        RectPlacement placement;
        UiRect expected;
    };
    const Case cases[] = {
        {"centred point anchor",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}},
         {{440, 910}, {200, 100}}},
        {"offset from the top-left corner, pivot top-left",
         {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {300, 150}},
         {{20, 1740}, {300, 150}}},
        {"stretched with margins",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}},
         {{20, 30}, {1040, 1860}}},
        {"stretched across the top",
         {{0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-40, 150}},
         {{20, 1750}, {1040, 150}}},
        {"scaled around its pivot",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {2, 0.5f}},
         {{340, 935}, {400, 50}}},
    };
    for (const Case& c : cases) {
        const UiRect r = LayoutRect(parent, c.placement);
        EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3) << c.what;
        EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3) << c.what;
        EXPECT_NEAR(r.size.x, c.expected.size.x, 1e-3) << c.what;
        EXPECT_NEAR(r.size.y, c.expected.size.y, 1e-3) << c.what;
    }
}

TEST(RectLayout, NestedRectsFollowTheirParent) {
    const UiRect screen{{0, 0}, {1080, 1920}};
    const UiRect panel = LayoutRect(screen, {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {400, 200}});
    const UiRect child = LayoutRect(panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}});
    EXPECT_EQ(panel.min, Vector2(670, 10));
    EXPECT_EQ(child.min, Vector2(680, 20));
    EXPECT_EQ(child.size, Vector2(380, 180));
}

TEST(RectLayout, CanvasScaleMatchesWidthHeightOrBetween) {
    const Vector2 ref(1080, 1920);
    EXPECT_FLOAT_EQ(CanvasScale({540, 960}, ref, 0), 0.5f);
    EXPECT_FLOAT_EQ(CanvasScale({540, 1200}, ref, 0), 0.5f);    // taller window, width kept
    EXPECT_FLOAT_EQ(CanvasScale({540, 1200}, ref, 1), 0.625f);  // height kept
    EXPECT_NEAR(CanvasScale({1080, 960}, ref, 0.5f), std::sqrt(1.0f * 0.5f), 1e-5);  // log-space blend
    EXPECT_FLOAT_EQ(CanvasScale({0, 0}, ref, 0), 1.0f);  // no window yet: no scaling
}

// The shorter side decides in "expand": the whole 1080 x 1920 reference fits on any window, and the
// canvas grows along the longer side; "shrink" takes the other side's scale.
TEST(RectLayout, CanvasScaleExpandFitsTheReferenceShrinkFillsTheWindow) {
    const Vector2 ref(1080, 1920);
    struct Case {
        Vector2 window;
        float expand, shrink;
    };
    const Case cases[] = {
        {{540, 960}, 0.5f, 0.5f},               // the reference's shape
        {{1080, 2400}, 1.0f, 1.25f},            // a tall phone: its width decides
        {{1280, 720}, 0.375f, 1280.0f / 1080},  // landscape: its height decides
        {{768, 1024}, 1024.0f / 1920, 768.0f / 1080},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(CanvasScale(c.window, ref, CanvasScaleMode::Expand, 0.7f), c.expand) << c.window.x;
        EXPECT_FLOAT_EQ(CanvasScale(c.window, ref, CanvasScaleMode::Shrink, 0.7f), c.shrink) << c.window.x;
        EXPECT_FLOAT_EQ(CanvasScale(c.window, ref, CanvasScaleMode::MatchWidthOrHeight, 0),
                        c.window.x / 1080);
    }
    EXPECT_FLOAT_EQ(CanvasScale({0, 0}, ref, CanvasScaleMode::Expand, 0), 1.0f);
}

TEST(RectLayout, InsetAndIntersect) {
    const UiRect r{{0, 0}, {100, 200}};
    EXPECT_EQ(InsetRect(r, 10, 20, 30, 40), (UiRect{{10, 40}, {60, 140}}));
    EXPECT_EQ(InsetRect(r, 80, 0, 80, 0), (UiRect{{50, 0}, {0, 200}})) << "insets wider than the rect";
    EXPECT_EQ(Intersect(r, {{50, 150}, {100, 100}}), (UiRect{{50, 150}, {50, 50}}));
    EXPECT_EQ(Intersect(r, {{200, 0}, {10, 10}}).size, Vector2(0, 0));
}

// A container that fits the safe area keeps its widgets off the insets: 540 x 960 window, canvas
// at half scale, so 40 px from the top is 80 canvas units.
TEST(CanvasLayout, AContainerFittingTheSafeAreaKeepsOffTheInsets) {
    gstest::UiTestScene s;
    GameObject* safe = s.Widget("safe", {0, 0}, {0, 0});
    auto* rt = safe->GetComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {0, 0};
    rt->fitSafeArea = true;
    GameObject* bar = s.Widget("bar", {0, 0}, {0, 150}, safe);
    auto* brt = bar->GetComponent<RectTransform>();
    brt->anchorMin = {0, 1};
    brt->anchorMax = {1, 1};
    brt->pivot = {0.5f, 1};
    brt->anchoredPosition = {0, 0};
    auto rectOf = [&](GameObject* o) { return CanvasRectOf(o->transform()).value(); };
    EXPECT_EQ(rectOf(bar), (UiRect{{0, 1770}, {1080, 150}})) << "no insets: the whole screen";

    Screen::SetSafeAreaInsets({10, 40, 0, 20});
    EXPECT_EQ(rectOf(safe), (UiRect{{20, 40}, {1060, 1800}}));
    EXPECT_EQ(rectOf(bar), (UiRect{{20, 1690}, {1060, 150}})) << "below the notch";
    EngineModules::Get<UiModule>()->Layout();
    EXPECT_EQ(bar->GetComponent<RectTransform>()->rect(), rectOf(bar)) << "the canvas lays it out the same";
    rt->fitSafeArea = false;
    EXPECT_EQ(rectOf(bar).max().y, 1920.0f) << "a container that does not fit ignores the insets";
    Screen::SetSafeAreaInsets({});
}

// A widget of a screen that has never been shown still has a place: the canvas's rules applied
// from the canvas down (540 x 960 window, 1080 x 1920 canvas units).
TEST(CanvasLayout, WidgetsArePlacedByTheLayoutEvenWhileHidden) {
    gstest::UiTestScene s;
    GameObject* screen = s.Widget("screen", {540, 960}, {860, 900});
    screen->SetActive(false);
    GameObject* icon = s.Widget("icon", {0, 0}, {96, 96}, screen);
    auto* rt = icon->GetComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 1};  // 60 right of the panel's left edge, 100 below its top
    rt->anchoredPosition = {60, -100};
    const Vector3 p = CanvasPosition(icon->transform());
    EXPECT_NEAR(p.x, 540 - 430 + 60, 1e-3);
    EXPECT_NEAR(p.y, 960 + 450 - 100, 1e-3);
    EXPECT_EQ(p.z, 0);
    const auto rect = CanvasRectOf(icon->transform());
    ASSERT_TRUE(rect.has_value());
    EXPECT_NEAR(rect->size.x, 96, 1e-3);

    // The pivot, not the centre; the local position moves the widget like the canvas draws it.
    rt->pivot = {0, 0};
    icon->transform().SetLocalPosition({5, 7, 0});
    const Vector3 q = CanvasPosition(icon->transform());
    EXPECT_NEAR(q.x, 170 + 5, 1e-3);
    EXPECT_NEAR(q.y, 1310 + 7, 1e-3);

    // A plain transform under the canvas is a point in canvas units already; one outside any canvas
    // is where it is.
    GameObject* marker = GameObject::Create("marker");
    marker->transform().SetParent(&s.root->transform(), false);
    marker->transform().SetLocalPosition({110, 1825, 0});
    EXPECT_EQ(CanvasPosition(marker->transform()), Vector3(110, 1825, 0));
    GameObject* loose = GameObject::Create("loose");
    loose->transform().SetPosition({1, 2, 3});
    EXPECT_EQ(CanvasPosition(loose->transform()), Vector3(1, 2, 3));
    EXPECT_FALSE(CanvasRectOf(loose->transform()).has_value());

    // A world-space canvas: canvas units through the canvas's transform.
    GameObject* panel = GameObject::Create("panel");
    panel->transform().SetPosition({0, 2, 10});
    panel->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
    panel->AddComponent<RectTransform>()->sizeDelta = {200, 40};
    panel->AddComponent<Canvas>()->renderMode = CanvasRenderMode::WorldSpace;
    GameObject* fill = GameObject::Create("fill");
    fill->transform().SetParent(&panel->transform(), false);
    auto* frt = fill->AddComponent<RectTransform>();
    frt->anchorMin = frt->anchorMax = {0, 0.5f};  // the left end of the panel
    frt->sizeDelta = {10, 10};
    const Vector3 w = CanvasPosition(fill->transform());
    EXPECT_NEAR(w.x, -1.0f, 1e-4);
    EXPECT_NEAR(w.y, 2.0f, 1e-4);
    EXPECT_NEAR(w.z, 10.0f, 1e-4);
}

}  // namespace
}  // namespace engine
