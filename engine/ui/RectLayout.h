// Rectangle layout math of the canvas, free of scene state so it can be tested on its own.
//
// Canvas units: the canvas is laid out in a reference resolution (1080 x 1920 by default) and
// scaled to the window. Rectangles are in canvas units with the origin at the canvas's
// bottom-left corner, +Y up.
#pragma once

#include "engine/core/Math.h"

namespace engine {

struct UiRect {
    Vector2 min{0, 0};
    Vector2 size{0, 0};

    Vector2 max() const { return min + size; }
    Vector2 center() const { return min + size * 0.5f; }
    bool Contains(Vector2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

struct RectPlacement {
    Vector2 anchorMin{0.5f, 0.5f};  // 0..1 of the parent rect
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};       // 0..1 of the own rect
    Vector2 anchoredPosition{0, 0};  // pivot offset from the anchors' reference point, canvas units
    Vector2 sizeDelta{100, 100};     // size minus the anchors' span, canvas units
    Vector2 scale{1, 1};             // around the pivot
};

// The rect of a child laid out in `parent`.
UiRect LayoutRect(const UiRect& parent, const RectPlacement& placement);

// Canvas scale factor (window pixels per canvas unit). `match` blends, in log space, between
// matching the window's width (0) and its height (1) to the reference resolution.
float CanvasScale(Vector2 windowPixels, Vector2 referenceResolution, float match);

// How a canvas fits its reference resolution to the window (Canvas.h describes each).
enum class CanvasScaleMode { MatchWidthOrHeight, Expand, Shrink };
float CanvasScale(Vector2 windowPixels, Vector2 referenceResolution, CanvasScaleMode mode, float match);

// `rect` with `insets` (left, top, right, bottom, in the rect's units) taken off its edges; an
// inset pair wider than the rect leaves it empty at the middle of what the insets leave.
UiRect InsetRect(const UiRect& rect, float left, float top, float right, float bottom);
// The common part of two rects (empty, at a's nearest point, when they do not meet).
UiRect Intersect(const UiRect& a, const UiRect& b);

}  // namespace engine
