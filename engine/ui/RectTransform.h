// RectTransform: where a canvas widget sits, as anchors in its parent's rect, a pivot, an offset
// and a size (RectLayout.h has the math). It lives beside the object's Transform: the canvas
// reads the Transform's local scale (x, y) as the widget's scale around its pivot and its local
// position (x, y) as a further offset in canvas units (so code that moves transforms, such as
// flying coin icons, moves widgets). An object under a canvas without a RectTransform fills its
// parent's rect, shifted by its local position.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/RectLayout.h"

namespace engine {

class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};  // canvas units
    Vector2 sizeDelta{100, 100};     // canvas units
    // Lay out in the parent's rect cut down to the canvas's safe area (Canvas::safeRect): a
    // container for widgets no notch or system bar may cover.
    bool fitSafeArea = false;

    template <class V>
    void Reflect(V& v) {
        v("anchorMin", anchorMin);
        v("anchorMax", anchorMax);
        v("pivot", pivot);
        v("anchoredPosition", anchoredPosition);
        v("sizeDelta", sizeDelta);
        v("fitSafeArea", fitSafeArea);
    }

    // The rect from the canvas's latest layout, in canvas units (origin bottom-left).
    const UiRect& rect() const { return _rect; }
    RectPlacement placement(Vector2 scale) const {
        return {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, scale};
    }

private:
    friend class UiModule;
    UiRect _rect;
};

}  // namespace engine
