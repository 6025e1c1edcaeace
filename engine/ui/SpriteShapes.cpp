/*
 * Paints antialiased shapes into a bitmap by measuring, for each pixel centre, the signed distance
 * to the shape's edge in pixels, negative inside. DrawShape passes a layer to DrawSingle, or
 * splits a coin into three layers first. DrawSingle builds the polygon once, then for each pixel
 * turns the distance into coverage and blends the colour over what is already there. Outlines and
 * softened edges both come from that one distance, so a new shape needs only a polygon or a
 * distance formula.
 */
#include "engine/ui/SpriteShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
// These are the names IsKnownShape accepts. Each also needs a case in PolygonOf, Distance or
// DrawShape, because a name without one draws nothing.
constexpr std::array<std::string_view, 15> kShapes = {"rect",  "roundedRect", "circle", "ring",  "star",
                                                      "coin",  "shield",      "arrow",  "heart", "check",
                                                      "cross", "triangle",    "dart",   "rock",  "spear"};

using Poly = std::vector<Vector2>;

float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 pa = p - a, ba = b - a;
    // Projects p onto the segment and clamps to its ends. The tiny floor avoids 0/0 when a equals
    // b, which does occur: ShieldPoly repeats points where its curves meet the straight sides.
    const float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-12f), 0.0f, 1.0f);
    return glm::length(pa - ba * h);
}

// Signed distance to a closed polygon (negative inside), even-odd rule.
float PolygonDistance(Vector2 p, const Poly& poly) {
    float d = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vector2 a = poly[j], b = poly[i];
        d = std::min(d, SegmentDistance(p, a, b));
        // Counts edges crossed by a ray from p towards +x; each crossing flips `inside`. The first
        // test skips horizontal edges, so the division never sees a.y equal to b.y.
        if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x)
            inside = !inside;
    }
    return inside ? -d : d;
}

// Shapes in a unit frame: [-1, 1] on both axes, +Y up.
Poly StarPoly(int points, float inner) {
    // Alternates outer and inner vertices, starting at the top. Five points give ten vertices 36
    // degrees apart; counts below 3 are raised to 3.
    Poly p;
    points = std::max(points, 3);
    for (int i = 0; i < points * 2; ++i) {
        const float a = kPi / 2 + static_cast<float>(i) * kPi / static_cast<float>(points);
        const float r = (i % 2 == 0) ? 1.0f : inner;
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

Poly ShieldPoly() {
    Poly p{{-0.85f, 0.9f}, {0.85f, 0.9f}, {0.85f, 0.15f}};
    for (int i = 0; i <= 12; ++i) {  // right flank curving to the tip
        const float t = static_cast<float>(i) / 12;
        // A quarter ellipse from (0.85, 0.15) down to the tip at (0, -0.95); the second loop
        // mirrors it back up the left side.
        p.push_back({0.85f * std::cos(t * kPi / 2), 0.15f - 1.1f * std::sin(t * kPi / 2)});
    }
    for (int i = 12; i >= 0; --i) {
        const float t = static_cast<float>(i) / 12;
        p.push_back({-0.85f * std::cos(t * kPi / 2), 0.15f - 1.1f * std::sin(t * kPi / 2)});
    }
    p.push_back({-0.85f, 0.15f});
    return p;
}

Poly HeartPoly() {
    Poly p;
    for (int i = 0; i < 64; ++i) {
        const float t = 2 * kPi * static_cast<float>(i) / 64;
        const float s = std::sin(t);
        const float x = 16 * s * s * s;
        const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        // Shifts and scales the curve into the unit frame: y is 5 at the top notch and -17 at the
        // tip, which become about 0.48 and -0.94.
        p.push_back({x / 17.0f, (y + 2.5f) / 15.5f});
    }
    return p;
}

// Returns pixels for every shape, so the coverage ramp stays one pixel wide at any size. Both half
// extents must be positive, since s divides p; DrawSingle ensures that.
float Distance(const ShapeLayer& l, const Poly& poly, Vector2 p, Vector2 half) {
    // p and half in pixels; unit-frame shapes are scaled by the smaller half extent.
    const float s = std::min(half.x, half.y);
    const Vector2 u = p / s;
    const std::string_view sh = l.shape;
    if (sh == "rect" || sh == "roundedRect") {
        const float r = sh == "rect" ? 0.0f : std::min(l.radius, std::min(half.x, half.y));
        // Measures to a box shrunk by r, then subtracts r to round the corners. With half 63 and r
        // 40, the point (63, 0) gives q = (40, -23) and distance 0, exactly on the edge.
        const Vector2 q = glm::abs(p) - (half - Vector2(r));
        return glm::length(glm::max(q, Vector2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
    }
    if (sh == "circle") return glm::length(p) - s;
    if (sh == "ring") {
        const float t = l.thickness > 0 ? l.thickness : s / 3;
        // The band lies inside the outer radius. With s = 63 and no thickness given, t is 21 and
        // the ring spans radii 42 to 63.
        return std::abs(glm::length(p) - (s - t / 2)) - t / 2;
    }
    if (!poly.empty()) return PolygonDistance(u, poly) * s;
    if (sh == "check") {
        // Two strokes of half-width 0.16 with round ends; taking the smaller distance joins them
        // at the corner.
        const float d = std::min(SegmentDistance(u, {-0.7f, 0.05f}, {-0.2f, -0.5f}),
                                 SegmentDistance(u, {-0.2f, -0.5f}, {0.75f, 0.6f}));
        return (d - 0.16f) * s;
    }
    if (sh == "cross") {
        const float d = std::min(SegmentDistance(u, {-0.7f, -0.7f}, {0.7f, 0.7f}),
                                 SegmentDistance(u, {-0.7f, 0.7f}, {0.7f, -0.7f}));
        return (d - 0.16f) * s;
    }
    // A shape with no formula is infinitely far away in effect, so its coverage is zero.
    return 1e30f;
}

// Source-over blending with straight, not premultiplied, alpha. Dividing by the resulting alpha
// keeps a soft edge on a transparent pixel in the full layer colour instead of darkening it. White
// at half coverage over opaque black gives 128.
void Over(Rgba8& dst, const Color& c, float coverage) {
    const float a = math::Clamp01(c.a * coverage);
    if (a <= 0) return;
    const float da = dst.a / 255.0f;
    const float oa = a + da * (1 - a);
    auto mix = [&](uint8_t d, float s) {
        const float v = (s * a + d / 255.0f * da * (1 - a)) / std::max(oa, 1e-6f);
        return static_cast<uint8_t>(std::lround(math::Clamp01(v) * 255));
    };
    dst = {mix(dst.r, c.r), mix(dst.g, c.g), mix(dst.b, c.b), static_cast<uint8_t>(std::lround(oa * 255))};
}

Poly PolygonOf(const ShapeLayer& l) {
    const std::string_view sh = l.shape;
    if (sh == "star") return StarPoly(l.points, l.innerRatio);
    if (sh == "shield") return ShieldPoly();
    if (sh == "heart") return HeartPoly();
    if (sh == "arrow")
        return {{-0.9f, 0.3f},  {0.1f, 0.3f},  {0.1f, 0.75f}, {0.95f, 0},
                {0.1f, -0.75f}, {0.1f, -0.3f}, {-0.9f, -0.3f}};
    if (sh == "triangle") return {{0, 0.9f}, {0.95f, -0.75f}, {-0.95f, -0.75f}};
    // A slim arrow pointing right: a barbed head, a thin shaft and two fletching vanes.
    if (sh == "dart")
        return {{1.0f, 0},       {0.42f, 0.4f},    {0.5f, 0.11f},  {-0.55f, 0.11f},
                {-0.8f, 0.38f},  {-1.0f, 0.38f},   {-0.76f, 0},    {-1.0f, -0.38f},
                {-0.8f, -0.38f}, {-0.55f, -0.11f}, {0.5f, -0.11f}, {0.42f, -0.4f}};
    // A spear pointing up: a leaf-shaped blade on a long thin shaft.
    if (sh == "spear")
        return {{0, 1.0f},       {0.26f, 0.55f},  {0.11f, 0.36f}, {0.11f, -1.0f},
                {-0.11f, -1.0f}, {-0.11f, 0.36f}, {-0.26f, 0.55f}};
    // An irregular rounded boulder, flatter at the bottom where it rests.
    if (sh == "rock")
        return {{-0.95f, -0.55f}, {-0.98f, 0.05f}, {-0.7f, 0.6f},   {-0.2f, 0.88f}, {0.35f, 0.82f},
                {0.8f, 0.5f},     {0.97f, -0.05f}, {0.85f, -0.55f}, {0.4f, -0.72f}, {-0.5f, -0.74f}};
    // Empty tells Distance to use a formula instead of a polygon.
    return {};
}

void DrawSingle(Bitmap& target, const ShapeLayer& l) {
    const Poly poly = PolygonOf(l);
    const Vector2 size(static_cast<float>(target.width()), static_cast<float>(target.height()));
    // A 128-pixel side at scale 1 gives 63. At 4 pixels and scale 0.5 nothing is left, and the
    // layer is skipped.
    const Vector2 half = size * 0.5f * std::clamp(l.scale, 0.0f, 1.0f) - Vector2(1.0f);  // 1 px for the edge
    if (half.x <= 0 || half.y <= 0) return;
    const Vector2 centre = size * 0.5f + Vector2(l.offset.x, -l.offset.y);
    const bool turned = l.rotation != 0.0f;
    const float cosR = std::cos(l.rotation * kPi / 180), sinR = std::sin(l.rotation * kPi / 180);
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            // Bitmap rows run top to bottom; shapes are drawn with +Y up.
            Vector2 p(static_cast<float>(x) + 0.5f - centre.x, centre.y - (static_cast<float>(y) + 0.5f));
            if (turned)
                p = Vector2(cosR * p.x + sinR * p.y, -sinR * p.x + cosR * p.y);  // into the shape's frame
            const float d = Distance(l, poly, p, half);
            // An edge through the pixel centre gives 0.5; half a pixel further in is full and half
            // a pixel further out is none.
            const float cover = math::Clamp01(0.5f - d);
            if (cover <= 0) continue;
            Rgba8 px = target.At(x, y);
            if (l.outline > 0) {
                // Outline band inside the edge, fill inside that.
                const float fill = math::Clamp01(0.5f - (d + l.outline));
                // The outline colour covers the whole shape first, and the fill then hides all but
                // the band. With outline 3, d = -2 shows only outline and d = -4 is fully filled.
                // A translucent fill lets the outline colour show through.
                Over(px, l.outlineColor, cover);
                Over(px, l.color, fill);
            } else {
                Over(px, l.color, cover);
            }
            target.Set(x, y, px);
        }
    }
}

}  // namespace

bool IsKnownShape(std::string_view shape) {
    return std::find(kShapes.begin(), kShapes.end(), shape) != kShapes.end();
}

void DrawShape(Bitmap& target, const ShapeLayer& layer) {
    if (layer.shape == "coin") {
        // A rimmed disc with an embossed star, all in shades of the layer's colour.
        const Color c = layer.color;
        auto shade = [&](float k, float add) {
            return Color(math::Clamp01(c.r * k + add), math::Clamp01(c.g * k + add),
                         math::Clamp01(c.b * k + add), c.a);
        };
        // The three parts are copies of the layer, so they share its offset and rotation. They are
        // drawn back to front: disc, rim, star.
        ShapeLayer disc = layer;
        disc.shape = "circle";
        // Sizes follow the bitmap's smaller side, so a coin looks alike at any resolution. At 128
        // pixels and scale 1 the outline is 5.12 and the rim 6.4 pixels thick; the outline never
        // drops below 1.
        disc.outline = std::max(1.0f, std::min(target.width(), target.height()) * 0.04f * layer.scale);
        disc.outlineColor = shade(0.55f, 0.0f);
        DrawSingle(target, disc);
        ShapeLayer rim = layer;
        rim.shape = "ring";
        rim.scale = layer.scale * 0.8f;
        rim.thickness = std::min(target.width(), target.height()) * 0.05f * layer.scale;
        rim.color = shade(0.75f, 0.0f);
        DrawSingle(target, rim);
        ShapeLayer star = layer;
        star.shape = "star";
        star.scale = layer.scale * 0.5f;
        star.color = shade(0.8f, 0.2f);
        DrawSingle(target, star);
        return;
    }
    DrawSingle(target, layer);
}

}  // namespace engine
