/*
 * Turns anchors into child rectangles and window sizes into a canvas scale, keeping no state.
 */
#include "engine/ui/RectLayout.h"

#include <cmath>

namespace engine {

UiRect LayoutRect(const UiRect& parent, const RectPlacement& placement) {
    const Vector2 a0 = parent.min + parent.size * placement.anchorMin;
    const Vector2 a1 = parent.min + parent.size * placement.anchorMax;
    // Joined anchors make sizeDelta the whole size; anchors 0 to 1 in a 200-wide parent with
    // sizeDelta -20 give 180.
    const Vector2 size = (a1 - a0) + placement.sizeDelta;
    const Vector2 pivotPos = a0 + (a1 - a0) * placement.pivot + placement.anchoredPosition;
    const Vector2 scaled = size * placement.scale;
    return {pivotPos - scaled * placement.pivot, scaled};
}

float CanvasScale(Vector2 windowPixels, Vector2 referenceResolution, float match) {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || windowPixels.x <= 0 ||
        windowPixels.y <= 0)
        return 1.0f;
    const float lw = std::log2(windowPixels.x / referenceResolution.x);
    const float lh = std::log2(windowPixels.y / referenceResolution.y);
    // Width ratio 2 and height ratio 1 have logs 1 and 0, so match 0.5 gives 2^0.5, about 1.41.
    return std::exp2(lw + (lh - lw) * math::Clamp01(match));
}

}  // namespace engine
