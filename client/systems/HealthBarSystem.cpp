#include "client/systems/HealthBarSystem.h"

#include "client/view/HealthBar_InstanceCanvas.h"

namespace Client {

void HealthBarSystem::Run() {
    for (auto e : *_filter) {
        const Health& health = _filter->Get2(e);
        HealthBar_InstanceCanvas* bar = _filter->Get3(e).view.get();
        if (bar == nullptr || health.max <= 0)
            continue;  // a bar without a sensible maximum shows nothing new
        bar->SetFillAmount(static_cast<float>(health.cur) / static_cast<float>(health.max));
        // The killing blow: the unit dies in this frame's death step and its body lies a while;
        // an empty bar over a corpse would only mislead, so the bar goes now.
        // Otherwise the bar shows from the unit's first damage on.
        bar->gameObject().SetActive(health.cur > 0);
    }
}

}  // namespace Client
