// Button: calls its onClick listeners when clicked (pressed and released over the same widget)
// while `interactable` and not inside a non-interactable CanvasGroup. The graphics on the
// button's object are drawn darker while pressed and greyed out while not interactable.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/UiAction.h"

namespace engine {

class Button final : public Behaviour {
public:
    bool interactable = true;
    UiAction onClick;

    template <class V>
    void Reflect(V& v) {
        v("interactable", interactable);
    }
    // Interactable, enabled, and every CanvasGroup above allows interaction.
    bool IsInteractable() const;
    void OnPointerClick(const PointerEventData& event) override;

    // Invoked after any interactable button's onClick (the game's click sound listens here).
    static UiAction& AnyClick();
};

}  // namespace engine
