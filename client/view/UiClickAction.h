// UiClickAction: lets code react to a click on a scene object that is not a button (a text
// label). Subscribers come and go; a click with no subscriber does nothing.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/ui/UiAction.h"

namespace Client {

class UiClickAction final : public engine::Behaviour {
public:
    engine::UiAction onAction;  // subscribe with AddListener, unsubscribe with RemoveListener

    template <class V>
    void Reflect(V&) {}

    void OnPointerClick(const engine::PointerEventData& event) override;
};

}  // namespace Client
