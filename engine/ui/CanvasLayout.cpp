#include "engine/ui/CanvasLayout.h"

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

UiRect ChildRect(const UiRect& parentRect, const GameObject& child) {
    return ChildRect(parentRect, child, child.GetComponent<RectTransform>());
}

UiRect ChildRect(const UiRect& parentRect, const GameObject& child, const RectTransform* rt) {
    const Transform& t = child.transform();
    UiRect rect = parentRect;
    if (rt != nullptr) {
        const Vector3 s = t.localScale();
        UiRect parent = parentRect;
        if (rt->fitSafeArea)
            if (const Canvas* canvas = child.GetComponentInParent<Canvas>())
                parent = Intersect(parent, canvas->safeRect());
        rect = LayoutRect(parent, rt->placement({s.x, s.y}));
    }
    // The Transform's local position moves a widget too (canvas units): scripts that fly icons
    // across the screen move transforms, as they would in the 3D world.
    rect.min += Vector2(t.localPosition().x, t.localPosition().y);
    return rect;
}

namespace {
// The canvas `t` is laid out in (itself or the nearest above), and the path from below it to `t`.
const Canvas* CanvasAbove(const Transform& t, std::vector<const GameObject*>& path) {
    for (const Transform* o = &t; o != nullptr; o = o->parent()) {
        if (const Canvas* c = o->gameObject().GetComponent<Canvas>()) return c;
        path.push_back(&o->gameObject());
    }
    return nullptr;
}
}  // namespace

std::optional<UiRect> CanvasRectOf(const Transform& t) {
    std::vector<const GameObject*> path;
    const Canvas* canvas = CanvasAbove(t, path);
    if (canvas == nullptr) return std::nullopt;
    UiRect rect = canvas->rootRect();
    for (auto it = path.rbegin(); it != path.rend(); ++it) rect = ChildRect(rect, **it);
    return rect;
}

Vector3 CanvasPosition(const Transform& t) {
    const auto* rt = t.gameObject().GetComponent<RectTransform>();
    std::vector<const GameObject*> path;
    const Canvas* canvas = rt ? CanvasAbove(t, path) : nullptr;
    if (canvas == nullptr || path.empty()) return t.position();
    const UiRect rect = *CanvasRectOf(t);
    const Vector2 pivot = rect.min + rect.size * rt->pivot;
    if (!canvas->worldSpace()) return {pivot.x, pivot.y, 0};
    return Vector3(canvas->canvasToWorld() * Vector4(pivot.x, pivot.y, 0, 1));
}

}  // namespace engine
