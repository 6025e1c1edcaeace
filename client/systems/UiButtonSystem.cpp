/*
 * Compares each button's price with one balance read per run.
 */
#include "client/systems/UiButtonSystem.h"

namespace Client {

void UiButtonSystem::Run() {
    const int32_t balance = _moneyService->amount();
    for (auto e : *_buttonFilter) {
        UiButton& button = _buttonFilter->Get1(e);
        const bool affordable = balance >= button.money;
        // needInit lets the first pass through even when the stored state already matches.
        if (affordable == button.state && !button.needInit) continue;
        if (UIButtonStyle* style = button.view.get()) style->SetDefaultOrGrayState(affordable);
        button.state = affordable;
        button.needInit = false;
    }
}

}  // namespace Client
