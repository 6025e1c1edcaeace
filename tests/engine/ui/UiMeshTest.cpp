#include <gtest/gtest.h>

#include "engine/ui/UiMesh.h"

namespace engine {
namespace {

float Area(const UiMesh& m) {
    float a = 0;
    const auto& v = m.vertices();
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        const Vector2 p = v[i].position, q = v[i + 1].position, r = v[i + 2].position;
        a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}

Vector2 Min(const UiMesh& m) {
    Vector2 lo(1e9f);
    for (const auto& v : m.vertices()) lo = glm::min(lo, v.position);
    return lo;
}
Vector2 Max(const UiMesh& m) {
    Vector2 hi(-1e9f);
    for (const auto& v : m.vertices()) hi = glm::max(hi, v.position);
    return hi;
}

ImageDraw Filled(FillMethod method, int origin, float amount) {
    ImageDraw d;
    d.rect = {{100, 200}, {400, 100}};
    d.type = ImageType::Filled;
    d.fillMethod = method;
    d.fillOrigin = origin;
    d.fillAmount = amount;
    return d;
}

TEST(UiMesh, LinearFillsCoverTheFilledPartFromTheirOrigin) {
    struct Case {
        FillMethod method;
        int origin;
        Vector2 min, max;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, 0, {100, 200}, {200, 300}},  // from the left
        {FillMethod::Horizontal, 1, {400, 200}, {500, 300}},  // from the right
        {FillMethod::Vertical, 0, {100, 200}, {500, 225}},    // from the bottom
        {FillMethod::Vertical, 1, {100, 275}, {500, 300}},    // from the top
    };
    for (const Case& c : cases) {
        UiMesh m;
        m.AddImage(Filled(c.method, c.origin, 0.25f), nullptr);
        EXPECT_EQ(Min(m), c.min) << static_cast<int>(c.method) << " origin " << c.origin;
        EXPECT_EQ(Max(m), c.max) << static_cast<int>(c.method) << " origin " << c.origin;
        // Texture coordinates follow the cut, so a sprite is cropped rather than squeezed.
        for (const auto& v : m.vertices()) {
            EXPECT_NEAR(v.uv.x, (v.position.x - 100) / 400, 1e-5);
            EXPECT_NEAR(v.uv.y, 1 - (v.position.y - 200) / 100, 1e-5);
        }
    }
}

TEST(UiMesh, RadialFillCoversItsShareOfTheRect) {
    const float full = 400 * 100;
    for (int origin = 0; origin < 4; ++origin) {
        for (float amount : {0.125f, 0.25f, 0.5f, 0.8f, 1.0f}) {
            UiMesh m;
            m.AddImage(Filled(FillMethod::Radial360, origin, amount), nullptr);
            // In a non-square rect the swept area is not linear in the angle; these amounts land on
            // corners or symmetric halves, whose areas are exact.
            if (amount == 0.5f || amount == 1.0f) {
                EXPECT_NEAR(Area(m), full * amount, 1.0f) << origin;
            }
            EXPECT_LE(Area(m), full * 1.0001f);
            EXPECT_GE(Min(m).x, 100 - 1e-3f);
            EXPECT_LE(Max(m).y, 300 + 1e-3f);
        }
    }
    UiMesh none;
    none.AddImage(Filled(FillMethod::Radial360, 0, 0), nullptr);
    EXPECT_TRUE(none.vertices().empty());
}

TEST(UiMesh, RadialQuarterFromTheTopClockwiseIsTheUpperRightQuadrant) {
    ImageDraw d = Filled(FillMethod::Radial360, 2, 0.25f);
    d.rect = {{0, 0}, {100, 100}};
    UiMesh m;
    m.AddImage(d, nullptr);
    EXPECT_NEAR(Area(m), 2500, 1.0f);
    EXPECT_NEAR(Min(m).x, 50, 1e-3);
    EXPECT_NEAR(Min(m).y, 50, 1e-3);
}

TEST(UiMesh, SlicedImageKeepsCornersAndBatchesByTexture) {
    ImageDraw d;
    d.rect = {{0, 0}, {300, 100}};
    d.type = ImageType::Sliced;
    d.spriteSize = {64, 64};
    d.border = {20, 20, 20, 20};
    UiMesh m;
    int texA = 0, texB = 0;
    m.AddImage(d, &texA);
    m.AddImage(d, &texA);
    m.AddImage(d, &texB);
    ASSERT_EQ(m.batches().size(), 2u);  // consecutive draws of one texture share a batch
    EXPECT_EQ(m.batches()[0].count, 2 * 9 * 6);
    // The first corner quad spans exactly the border in both position and texture space.
    const auto& v = m.vertices();
    EXPECT_EQ(v[0].position, Vector2(0, 0));
    EXPECT_EQ(v[2].position, Vector2(20, 20));
    EXPECT_NEAR(v[2].uv.x, 20.0f / 64, 1e-6);

    // A bar no taller than its two borders (a health bar): no middle row, so its ends and middle
    // are three quads the full height, the sprite's full height over each, covering the rect once.
    d.rect = {{0, 0}, {100, 16}};
    d.spriteSize = {64, 32};
    d.border = {15, 15, 15, 15};
    UiMesh bar;
    bar.AddImage(d, &texA);
    ASSERT_EQ(bar.vertices().size(), 3u * 6u);
    EXPECT_NEAR(Area(bar), 100 * 16, 1e-3);
    for (const auto& q : bar.vertices()) {
        EXPECT_TRUE(q.position.y == 0 || q.position.y == 16) << q.position.y;
        EXPECT_EQ(q.uv.y, q.position.y == 0 ? 1.0f : 0.0f);
    }
}

// A rounded bar (a sprite with a border) filled to 40 % is the bar drawn sliced into the filled
// part: rounded ends on both sides, not the sprite cut off and stretched.
TEST(UiMesh, LinearFillOfABorderedSpriteIsSlicedIntoTheFilledPart) {
    ImageDraw d = Filled(FillMethod::Horizontal, 0, 0.4f);  // rect (100, 200) 400 x 100
    d.spriteSize = {64, 32};
    d.border = {15, 15, 15, 15};
    UiMesh m;
    int tex = 0;
    m.AddImage(d, &tex);
    ASSERT_EQ(m.vertices().size(), 9u * 6u);
    EXPECT_EQ(Min(m), Vector2(100, 200));
    EXPECT_EQ(Max(m), Vector2(260, 300));  // 40 % of the width
    // The right end is the sprite's right border (u from 1 - 15/64 to 1) at its own size, so the
    // fill ends rounded.
    for (const auto& v : m.vertices()) {
        if (std::abs(v.uv.x - 1) < 1e-6f) {
            EXPECT_FLOAT_EQ(v.position.x, 260);
        }
        if (std::abs(v.uv.x - (1 - 15.0f / 64)) < 1e-6f) {
            EXPECT_FLOAT_EQ(v.position.x, 245);
        }
    }

    // Narrower than its two borders: the ends shrink to fit, nothing overlaps.
    d.fillAmount = 0.05f;  // 20 wide
    UiMesh narrow;
    narrow.AddImage(d, &tex);
    EXPECT_EQ(Max(narrow).x, 120);
    for (const auto& v : narrow.vertices()) {
        EXPECT_GE(v.position.x, 100);
        EXPECT_LE(v.position.x, 120);
    }

    // Without a border the fill crops the sprite as before.
    d.border = {0, 0, 0, 0};
    d.fillAmount = 0.4f;
    UiMesh plain;
    plain.AddImage(d, &tex);
    EXPECT_EQ(plain.vertices().size(), 6u);
    EXPECT_EQ(Max(plain), Vector2(260, 300));
}

}  // namespace
}  // namespace engine
