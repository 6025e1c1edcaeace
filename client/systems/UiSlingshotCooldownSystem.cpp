/*
 * Writes the first slingshot's reload progress to the bar image on each run while a tagged entity
 * exists.
 */
#include "client/systems/UiSlingshotCooldownSystem.h"

#include <algorithm>

#include "client/systems/SlingshotExtension.h"

namespace Client {

void UiSlingshotCooldownSystem::Run() {
    if (_cooldownFilter->Count() == 0) return;
    float fill = 0;
    if (_slingshotFilter->Count() > 0) {
        const int entity = _slingshotFilter->Entity(0);
        const SlingshotView* view = _slingshotFilter->Get1(entity).view.get();
        const float timer = SlingshotExtension::GetCooldown(*_world, entity);
        const float duration = view != nullptr ? view->cooldownDuration : 0.0f;
        // With a duration of 2, a timer of 0.5 gives 0.75; without a positive duration the bar
        // counts as full.
        fill = duration > 0 ? std::clamp(1 - timer / duration, 0.0f, 1.0f) : 1.0f;
    }
    if (engine::Image* image = _canvasView->slingshotBarImage.get()) image->fillAmount = fill;
}

}  // namespace Client
