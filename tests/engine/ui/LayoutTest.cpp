#include <gtest/gtest.h>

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

}  // namespace
}  // namespace engine
