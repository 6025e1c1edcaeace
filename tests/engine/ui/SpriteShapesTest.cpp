/*
 * Checks shape drawing by looking at the pixels it leaves in a bitmap. The rotation test reduces
 * each drawing to the bounding box of its mostly opaque pixels and compares proportions, then
 * samples single pixels to tell which end the tip is on. The last test draws the same layers
 * directly and through a sprite, and expects identical pixels.
 */
#include <gtest/gtest.h>

#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteShapes.h"

namespace engine {
namespace {

// Both ends are inclusive, hence the + 1: x0 = 3 and x1 = 5 give a width of 3. The start values
// lie outside the bitmaps used here, so the first covered pixel replaces all four.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

Box Covered(const Bitmap& b) {
    Box box;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.At(x, y).a > 128) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
    return box;
}

TEST(SpriteShapes, RotationTurnsALayerCounterClockwise) {
    ShapeLayer dart;
    dart.shape = "dart";  // points right, long and slim
    Bitmap flat(128, 128);
    DrawShape(flat, dart);
    const Box f = Covered(flat);
    EXPECT_GT(f.width(), 2 * f.height());
    EXPECT_GT(flat.At(120, 64).a, 128) << "the tip on the right";

    // A quarter turn about the centre (64, 64) takes the centre of pixel (120, 64), 56.5 to the
    // right, to 56.5 above it: row 7, column 64.
    dart.rotation = 90;  // now pointing up (bitmap rows run top to bottom)
    Bitmap up(128, 128);
    DrawShape(up, dart);
    const Box u = Covered(up);
    EXPECT_GT(u.height(), 2 * u.width());
    EXPECT_GT(up.At(64, 7).a, 128) << "the tip at the top";
    EXPECT_EQ(up.At(120, 64).a, 0);
}

TEST(SpriteShapes, NewShapesAreKnownAndDrawSomething) {
    for (const char* name : {"dart", "rock", "spear"}) {
        EXPECT_TRUE(IsKnownShape(name)) << name;
        ShapeLayer layer;
        layer.shape = name;
        Bitmap b(64, 64);
        DrawShape(b, layer);
        EXPECT_GT(b.At(32, 32).a, 200) << name << " covers its centre";
    }
    EXPECT_FALSE(IsKnownShape("boulder"));
}

// A procedural sprite knows its size when it loads but draws its layers only when its pixels are
// first asked for; then they are what drawing the layers in order gives, and they stay.
TEST(SpriteShapes, ASpriteDrawsItsLayersOnFirstUse) {
    const AssetRef<Sprite> coin = LoadSpriteOrPlaceholder("sprites/coin.json");
    ASSERT_TRUE(coin && !coin->placeholder);
    EXPECT_EQ(coin->width(), 128);
    EXPECT_EQ(coin->height(), 128);
    // The size was read just above, so this also shows that asking for it does not trigger
    // drawing; bitmap() has to come after this check.
    EXPECT_FALSE(coin->drawn()) << "loading draws nothing";
    EXPECT_EQ(coin->bitmap().width(), 128);
    EXPECT_TRUE(coin->drawn());

    ShapeLayer disc;
    disc.shape = "circle";
    disc.color = Color{1, 0, 0, 1};
    ShapeLayer star;
    star.shape = "star";
    star.scale = 0.5f;
    star.outline = 2;
    Bitmap expected(40, 30);
    DrawShape(expected, disc);
    DrawShape(expected, star);
    Sprite sprite;
    sprite.SetLayers(40, 30, {{disc, "circle"}, {star, "star"}});
    EXPECT_EQ(sprite.width(), 40);
    EXPECT_FALSE(sprite.drawn());
    // Kept as a reference so that the address comparison at the end can tell whether a later call
    // returns the same bitmap object.
    const Bitmap& first = sprite.bitmap();
    ASSERT_EQ(first.width(), 40);
    ASSERT_EQ(first.height(), 30);
    int differing = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const Rgba8 a = first.At(x, y), b = expected.At(x, y);
            // Each pixel adds 0 or 1 however many channels differ, and there is no tolerance.
            differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(&sprite.bitmap(), &first) << "drawn once";
}

}  // namespace
}  // namespace engine
