// CoinCollectSystem: credits the coins whose icons landed this frame and keeps every coin label
// in step with the balance.
//
// It is the one place that clears MoneyService.isDirty: whatever changed the balance earlier in
// the frame (a landing, a purchase, a cheat) shows in the labels this frame, a later change in the
// next. The init hook marks the balance dirty so the first frame writes the saved balance. Only
// coin kind 0 is the balance; landings of other kinds are not credited.
//
// Coins are the player's once they are paid out, not once they land: when the level's world ends
// (the scene is replaced, the game quits) every share still flying, and every reward not yet turned
// into icons, is credited at once (CreditInFlight, from the destroy hook). The scene request and the
// quit credit them before they save, so the saved balance holds them too.
#pragma once

#include "client/components/EconomyComponents.h"
#include "client/services/MoneyService.h"
#include "client/view/CanvasView.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class CoinCollectSystem final : public engine::ecs::IInitSystem,
                                public engine::ecs::IRunSystem,
                                public engine::ecs::IDestroySystem {
public:
    static constexpr int32_t kBalanceCoinId = 0;
    static constexpr int32_t kCheatCoins = 100;  // added by the development key 9

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_finishFilter);
        v(_canvasView);
        v(_moneyService);
    }
    void Init() override { _moneyService->isDirty = true; }
    void Run() override;
    void Destroy() override;

    // Credits every balance share of `world` that has not landed: flying icons (their objects are
    // destroyed with their records) and rewards not yet spawned.
    // Returns the coins credited; calling it again credits nothing twice.
    static int32_t CreditInFlight(engine::ecs::World& world, MoneyService& money);

private:
    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<CoinMoverFinishEvent>>* _finishFilter = nullptr;
    CanvasView* _canvasView = nullptr;
    MoneyService* _moneyService = nullptr;
};

}  // namespace Client
