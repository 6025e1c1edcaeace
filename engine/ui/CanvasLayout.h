// Where canvas widgets are, for the canvas's own layout pass and for code that places things by a
// widget (flying coins that start at an icon of a screen that was hidden until this frame).
#pragma once

#include <optional>

#include "engine/core/Math.h"
#include "engine/ui/RectLayout.h"

namespace engine {

class GameObject;
class RectTransform;
class Transform;

// The rect of `child` inside its parent's rect: its RectTransform placement (scaled by the
// Transform's local scale) shifted by the Transform's local position; without a RectTransform
// the parent's rect shifted by the local position. Canvas units.
UiRect ChildRect(const UiRect& parentRect, const GameObject& child);
// The same, with the child's first RectTransform (or null) already looked up.
UiRect ChildRect(const UiRect& parentRect, const GameObject& child, const RectTransform* rt);

// The rect `t`'s object has on the nearest canvas above it (canvas units), worked out from the
// canvas down, so it is right even while the object or its screen is inactive and has never been
// laid out. None when the object is not under a canvas.
std::optional<UiRect> CanvasRectOf(const Transform& t);

// The point code should take a transform to be at when it places things on a canvas: for a widget
// (an object with a RectTransform under a canvas) its pivot on a screen-space canvas, in canvas
// units with z = 0, or that point in the world for a world-space canvas; for any other object its
// world position (plain transforms under a screen-space canvas are points in canvas units).
Vector3 CanvasPosition(const Transform& t);

}  // namespace engine
