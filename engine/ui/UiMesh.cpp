#include "engine/ui/UiMesh.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/ui/FontAtlas.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
Vector4 V4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}
}  // namespace

// Clearing a vector keeps its capacity, so refilling a mesh of similar size needs no new memory.
void UiMesh::Clear() {
    _vertices.clear();
    _batches.clear();
}

// Only the last batch can grow, which preserves draw order: textures A, B, A give three batches,
// while two quads in a row with one texture give a single batch of 12 vertices.
void UiMesh::Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, const void* texture) {
    if (_batches.empty() || _batches.back().texture != texture)
        _batches.push_back({texture, static_cast<int>(_vertices.size()), 0});
    _vertices.push_back(a);
    _vertices.push_back(b);
    _vertices.push_back(c);
    _batches.back().count += 3;
}

// uv0 belongs to p0 (bottom-left), uv1 to p1 (top-right).
void UiMesh::Quad(Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, const Vector4& color, float mode,
                  const void* texture) {
    // Empty or inverted quads vanish here. The sliced path relies on it: a zero border yields
    // zero-width cells that add no vertices.
    if (p1.x <= p0.x || p1.y <= p0.y) return;
    // Corners run counter-clockwise from the bottom left, with a and c on the shared diagonal.
    const UiVertex a{p0, uv0, color, mode}, b{{p1.x, p0.y}, {uv1.x, uv0.y}, color, mode};
    const UiVertex c{p1, uv1, color, mode}, d{{p0.x, p1.y}, {uv0.x, uv1.y}, color, mode};
    Triangle(a, b, c, texture);
    Triangle(a, c, d, texture);
}

void UiMesh::AddImage(const ImageDraw& im, const void* texture) {
    const UiRect& r = im.rect;
    if (r.size.x <= 0 || r.size.y <= 0 || im.color.a <= 0) return;
    const Vector4 col = V4(im.color);
    const float mode = im.greyscale ? 1.0f : 0.0f;
    // Texture v runs top to bottom, canvas y bottom to top.
    auto uvAt = [&](Vector2 p) {
        const Vector2 t = (p - r.min) / r.size;
        return Vector2(t.x, 1.0f - t.y);
    };

    const bool hasBorder = im.spriteSize.x > 0 && im.spriteSize.y > 0 &&
                           (im.border.x > 0 || im.border.y > 0 || im.border.z > 0 || im.border.w > 0);
    // Nine quads: the corners keep their size, the edges and the middle stretch.
    auto sliced = [&](const UiRect& s) {
        const Vector4 b = im.border;
        // Borders larger than the rect shrink proportionally so the corners never overlap.
        const float kx = std::min(1.0f, s.size.x / std::max(b.x + b.z, 1e-3f));
        const float ky = std::min(1.0f, s.size.y / std::max(b.y + b.w, 1e-3f));
        const float xs[4] = {s.min.x, s.min.x + b.x * kx, s.max().x - b.z * kx, s.max().x};
        const float ys[4] = {s.min.y, s.min.y + b.y * ky, s.max().y - b.w * ky, s.max().y};
        const float us[4] = {0, b.x / im.spriteSize.x, 1 - b.z / im.spriteSize.x, 1};
        const float vs[4] = {1, 1 - b.y / im.spriteSize.y, b.w / im.spriteSize.y, 0};
        // Where the borders fill the rect (a bar no taller than its rounded ends), the middle row or
        // column has no size: the two on either side become one, the sprite stretched over them
        // through its stretchable middle band. Half the quads for every bar of a crowd.
        const bool rowsMeet = ys[2] - ys[1] <= 1e-4f * s.size.y,
                   columnsMeet = xs[2] - xs[1] <= 1e-4f * s.size.x;
        static constexpr int kAll[4] = {0, 1, 2, 3}, kEnds[2] = {0, 3};
        const int* rows = rowsMeet ? kEnds : kAll;
        const int* columns = columnsMeet ? kEnds : kAll;
        for (int y = 0; y < (rowsMeet ? 1 : 3); ++y)
            for (int x = 0; x < (columnsMeet ? 1 : 3); ++x) {
                const int x0 = columns[x], x1 = columns[x + 1], y0 = rows[y], y1 = rows[y + 1];
                Quad({xs[x0], ys[y0]}, {xs[x1], ys[y1]}, {us[x0], vs[y0]}, {us[x1], vs[y1]}, col, mode,
                     texture);
            }
    };

    if (im.type == ImageType::Sliced && im.spriteSize.x > 0 && im.spriteSize.y > 0) {
        sliced(r);
        return;
    }
    if (im.type != ImageType::Filled) {
        Quad(r.min, r.max(), {0, 1}, {1, 0}, col, mode, texture);
        return;
    }
    const float amount = math::Clamp01(im.fillAmount);
    if (amount <= 0) return;
    if (im.fillMethod == FillMethod::Horizontal || im.fillMethod == FillMethod::Vertical) {
        Vector2 p0 = r.min, p1 = r.max();
        const int axis = im.fillMethod == FillMethod::Horizontal ? 0 : 1;
        if (im.fillOrigin == 0)
            p1[axis] = r.min[axis] + r.size[axis] * amount;
        else
            p0[axis] = r.max()[axis] - r.size[axis] * amount;
        // A sprite with a border (a rounded bar) fills as itself drawn sliced into the filled
        // part, so the fill keeps its rounded ends instead of showing a cut, stretched sprite.
        if (hasBorder)
            sliced({p0, p1 - p0});
        else
            Quad(p0, p1, uvAt(p0), uvAt(p1), col, mode, texture);
        return;
    }
    // Radial: a fan from the centre over the swept angle, clipped to the rect by casting rays to
    // its edges; the rect's corners inside the sweep are added so the edges stay straight.
    const Vector2 c = r.center(), h = r.size * 0.5f;
    const float start = std::array<float, 4>{-kPi / 2, 0, kPi / 2, kPi}[std::clamp(im.fillOrigin, 0, 3)];
    const float dir = im.fillClockwise ? -1.0f : 1.0f;
    const float sweep = amount * 2 * kPi;
    std::vector<float> ts;  // 0..sweep along the fill direction
    const int steps = std::max(2, static_cast<int>(std::ceil(amount * 64)));
    for (int i = 0; i <= steps; ++i) ts.push_back(sweep * static_cast<float>(i) / steps);
    for (int k = 0; k < 4; ++k) {
        const float corner =
            std::atan2((k < 2 ? -1.0f : 1.0f) * h.y, ((k == 0 || k == 3) ? -1.0f : 1.0f) * h.x);
        float t = (corner - start) * dir;
        t = std::fmod(std::fmod(t, 2 * kPi) + 2 * kPi, 2 * kPi);
        if (t < sweep) ts.push_back(t);
    }
    std::sort(ts.begin(), ts.end());
    auto edgePoint = [&](float t) {
        const float a = start + dir * t;
        const Vector2 d(std::cos(a), std::sin(a));
        const float sx = std::abs(d.x) > 1e-6f ? h.x / std::abs(d.x) : 1e30f;
        const float sy = std::abs(d.y) > 1e-6f ? h.y / std::abs(d.y) : 1e30f;
        return c + d * std::min(sx, sy);
    };
    const UiVertex centre{c, uvAt(c), col, mode};
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
        if (ts[i + 1] - ts[i] < 1e-6f) continue;
        const Vector2 p = edgePoint(ts[i]), q = edgePoint(ts[i + 1]);
        Triangle(centre, {p, uvAt(p), col, mode}, {q, uvAt(q), col, mode}, texture);
    }
}

void UiMesh::AddText(const TextDraw& t, FontAtlas* font) {
    if (t.text.empty() || t.color.a <= 0 || t.fontSize <= 0) return;
    const float ppu = t.pixelsPerUnit > 0 ? t.pixelsPerUnit : 1.0f;
    // A size of 48 at a scale of 1.5 asks for 72 pixel glyphs. Their metrics are in pixels and
    // return to canvas units through unit.
    const int px = std::clamp(static_cast<int>(std::lround(t.fontSize * ppu)), 4, 256);
    const float unit = 1.0f / ppu;  // canvas units per pixel
    // Scratch kept between calls: a label laid out again in a steady frame allocates nothing.
    static std::vector<uint32_t> cps;
    DecodeUtf8(t.text, cps);
    auto advanceOf = [&](uint32_t cp) -> float {
        if (!font) return t.fontSize * 0.6f;
        const Glyph* g = font->Get(cp, px);
        return g ? g->advance * unit : 0.0f;
    };
    auto breakable = [](uint32_t cp) { return cp == ' ' || cp >= 0x2E80; };

    // Greedy line breaking: at spaces, between CJK characters, or mid-word when a word is too long.
    struct Line {
        size_t begin, end;
        float width;
    };
    static std::vector<Line> lines;
    lines.clear();
    const float maxWidth = t.wrap ? t.rect.size.x : 1e30f;
    // SIZE_MAX means the current line has no break opportunity yet.
    size_t lineStart = 0, lastBreak = SIZE_MAX;
    float width = 0, widthAtBreak = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (cps[i] == '\n') {
            lines.push_back({lineStart, i, width});
            lineStart = i + 1;
            width = 0;
            lastBreak = SIZE_MAX;
            continue;
        }
        const float a = advanceOf(cps[i]);
        // Requiring i > lineStart leaves at least one character on a line, however narrow the
        // rect. With advances of 10 and a width of 40, "ab cd" overflows at d, so "ab" is closed
        // at width 20 and the next line starts at c.
        if (width + a > maxWidth && i > lineStart) {
            if (lastBreak != SIZE_MAX && lastBreak > lineStart) {
                lines.push_back({lineStart, lastBreak, widthAtBreak});
                // The space at a break belongs to neither line.
                lineStart = cps[lastBreak] == ' ' ? lastBreak + 1 : lastBreak;
                width = 0;
                for (size_t k = lineStart; k < i; ++k) width += advanceOf(cps[k]);
            } else {
                lines.push_back({lineStart, i, width});
                lineStart = i;
                width = 0;
            }
            lastBreak = SIZE_MAX;
        }
        if (breakable(cps[i])) {
            // A space breaks before itself, so its width is left out; a CJK character breaks after
            // itself and is counted.
            lastBreak = cps[i] == ' ' ? i : i + 1;
            widthAtBreak = cps[i] == ' ' ? width : width + a;
        }
        width += a;
    }
    // Also runs for text ending in a newline, whose empty last line counts towards the height.
    lines.push_back({lineStart, cps.size(), width});

    const float ascent = font ? font->Ascent(px) * unit : t.fontSize * 0.8f;
    const float lineHeight = (font ? font->LineHeight(px) * unit : t.fontSize * 1.2f) * t.lineSpacing;
    const float total = lineHeight * static_cast<float>(lines.size());
    // Relies on TextAlignment listing three columns per row: LowerLeft is 6, giving column 0, row
    // 2.
    const int col = static_cast<int>(t.alignment) % 3, row = static_cast<int>(t.alignment) / 3;
    float top = row == 0   ? t.rect.max().y
                : row == 1 ? t.rect.center().y + total * 0.5f
                           : t.rect.min.y + total;
    const Vector4 color = V4(t.color);
    for (const Line& line : lines) {
        float w = 0;
        for (size_t i = line.begin; i < line.end; ++i) w += advanceOf(cps[i]);
        float x = col == 0 ? t.rect.min.x : col == 1 ? t.rect.center().x - w * 0.5f : t.rect.max().x - w;
        // Glyph edges are snapped to whole screen pixels so text stays crisp.
        const float baseline = std::round((top - ascent) * ppu) * unit;
        for (size_t i = line.begin; i < line.end; ++i) {
            if (!font) {
                const float a = t.fontSize * 0.6f;
                Quad({x + a * 0.1f, baseline}, {x + a * 0.9f, baseline + t.fontSize * 0.7f}, {0, 0}, {1, 1},
                     {1, 0, 1, t.color.a}, 0.0f, nullptr);
                x += a;
                continue;
            }
            const Glyph* g = font->Get(cps[i], px);
            // A missing glyph takes no room, matching advanceOf.
            if (!g) continue;
            if (g->width > 0) {
                // Only the drawn position is rounded. The pen x keeps its fraction, so rounding
                // errors do not add up along the line.
                const float gx = std::round(x * ppu + g->xOffset) * unit;
                const float gy = baseline + g->yOffset * unit;  // glyph top
                Quad({gx, gy - g->height * unit}, {gx + g->width * unit, gy}, {g->u0, g->v1}, {g->u1, g->v0},
                     color, 2.0f, font);
            }
            x += g->advance * unit;
        }
        top -= lineHeight;
    }
}

}  // namespace engine
