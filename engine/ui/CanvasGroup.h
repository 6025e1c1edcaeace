// CanvasGroup: settings for a widget subtree. `alpha` multiplies the opacity of everything below
// (0 hides it but leaves it clickable: raycasts ignore alpha); `interactable` false makes the
// buttons below ignore clicks; `blocksRaycasts` false lets the pointer pass through the subtree.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Reflection.h"

namespace engine {

class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;  // 0..1
    bool interactable = true;
    bool blocksRaycasts = true;

    template <class V>
    void Reflect(V& v) {
        v("alpha", alpha);
        v("interactable", interactable);
        v("blocksRaycasts", blocksRaycasts);
    }
};

}  // namespace engine
