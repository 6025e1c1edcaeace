/*
 * Forwards a pointer click to the listeners of onAction, dropping the event data.
 */
#include "client/view/UiClickAction.h"

#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(UiClickAction);

void UiClickAction::OnPointerClick(const engine::PointerEventData&) {
    onAction.Invoke();
}

}  // namespace Client
