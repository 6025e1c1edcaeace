#include "client/systems/CoinCollectSystem.h"

#include "engine/core/Input.h"
#include "engine/core/KeyCode.h"

namespace Client {

void CoinCollectSystem::Run() {
    int32_t sum = 0;
    for (auto e : *_finishFilter) {
        const CoinMoverFinishEvent& landed = _finishFilter->Get1(e);
        if (landed.id == kBalanceCoinId) sum += landed.amount;
    }
    if (sum > 0) _moneyService->Add(sum);
    if (_moneyService->isDirty) {
        _moneyService->isDirty = false;
        _canvasView->SetCoinValue(_moneyService->amount());
    }
    // Development shortcut; the labels follow next frame.
    if (engine::Input::GetKeyDown(engine::KeyCode::Alpha9)) _moneyService->Add(kCheatCoins);
}

}  // namespace Client
