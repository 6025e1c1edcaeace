/*
 * Pushes the first door's health into each HUD bar when it differs from the bar's cached value.
 */
#include "client/systems/UiProgressBarSystem.h"

#include "client/view/HitFeedback.h"

namespace Client {

void UiProgressBarSystem::Run() {
    if (_doorFilter->Count() == 0) return;
    const Health& health = _doorFilter->Get2(_doorFilter->Entity(0));
    for (auto e : *_barFilter) {
        UiProgressBar& bar = _barFilter->Get1(e);
        if (health.cur == bar.cachedValue) continue;
        // Taken before the cache is overwritten, since the old value tells a loss from a gain: 80
        // to 70 pulses the bar, 70 to 80 only refills it.
        const bool hurt = health.cur < bar.cachedValue;
        bar.cachedValue = health.cur;
        GameScreen* screen = _canvasView->gameScreen.get();
        ProgressBar* progress = screen != nullptr ? screen->progressBar.get() : nullptr;
        // A zero maximum gives NaN or infinity, which the bar clamps.
        if (progress != nullptr) {
            progress->SetFillAmount(static_cast<float>(health.cur) / static_cast<float>(health.max));
            if (hurt) HitFeedback::PulseBar(progress->gameObject());
        }
    }
}

}  // namespace Client
