/*
 * Pure arithmetic on canvas rects and scale factors, with no state kept between calls. LayoutRect
 * places a child inside its parent, the CanvasScale pair turns a window size into a factor, and
 * InsetRect and Intersect trim rects without ever returning a negative size for ordinary rects.
 */
#include "engine/ui/RectLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {

UiRect LayoutRect(const UiRect& parent, const RectPlacement& placement) {
    const Vector2 a0 = parent.min + parent.size * placement.anchorMin;
    const Vector2 a1 = parent.min + parent.size * placement.anchorMax;
    const Vector2 size = (a1 - a0) + placement.sizeDelta;
    const Vector2 pivotPos = a0 + (a1 - a0) * placement.pivot + placement.anchoredPosition;
    // Scaling comes after the pivot is placed, so the pivot stays put. With size 100, scale 2 and
    // pivot 0.5 at 300, the rect runs from 200 to 400.
    const Vector2 scaled = size * placement.scale;
    return {pivotPos - scaled * placement.pivot, scaled};
}

float CanvasScale(Vector2 windowPixels, Vector2 referenceResolution, float match) {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || windowPixels.x <= 0 ||
        windowPixels.y <= 0)
        return 1.0f;
    const float lw = std::log2(windowPixels.x / referenceResolution.x);
    const float lh = std::log2(windowPixels.y / referenceResolution.y);
    // Blending logarithms lets opposite ratios cancel: twice the width and half the height at
    // match 0.5 gives 1, where a plain average gives 1.25.
    return std::exp2(lw + (lh - lw) * math::Clamp01(match));
}

float CanvasScale(Vector2 windowPixels, Vector2 referenceResolution, CanvasScaleMode mode, float match) {
    if (mode == CanvasScaleMode::MatchWidthOrHeight)
        return CanvasScale(windowPixels, referenceResolution, match);
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || windowPixels.x <= 0 ||
        windowPixels.y <= 0)
        return 1.0f;
    const float sx = windowPixels.x / referenceResolution.x;
    const float sy = windowPixels.y / referenceResolution.y;
    return mode == CanvasScaleMode::Expand ? std::min(sx, sy) : std::max(sx, sy);
}

UiRect InsetRect(const UiRect& rect, float left, float top, float right, float bottom) {
    Vector2 lo = rect.min + Vector2(left, bottom);
    Vector2 hi = rect.max() - Vector2(right, top);
    // Insets of 80 and 60 on a 0..100 rect cross at 80 and 40, so both edges become 60.
    if (hi.x < lo.x) lo.x = hi.x = (lo.x + hi.x) * 0.5f;
    if (hi.y < lo.y) lo.y = hi.y = (lo.y + hi.y) * 0.5f;
    return {lo, hi - lo};
}

UiRect Intersect(const UiRect& a, const UiRect& b) {
    const Vector2 lo = glm::max(a.min, b.min);
    Vector2 hi = glm::min(a.max(), b.max());
    const Vector2 at = glm::clamp(lo, a.min, a.max());
    if (hi.x < lo.x || hi.y < lo.y) return {at, {0, 0}};
    return {lo, hi - lo};
}

}  // namespace engine
