/*
 * Moves coin amounts from ECS records into the money balance and writes the balance to the canvas
 * when it is marked dirty. In normal play Run sums the landing events; at the end of a world
 * CreditInFlight sums the records that never became such events. Run does not delete the events it
 * reads, so it must run once between two clearings by CoinParticlesSystem.
 */
#include "client/systems/CoinCollectSystem.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/Input.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace Client {

int32_t CoinCollectSystem::CreditInFlight(engine::ecs::World& world, MoneyService& money) {
    using engine::ecs::Filter;
    using engine::ecs::Inc;
    // The sum is 64-bit so that many large amounts cannot overflow while adding; it is capped to
    // the int32_t range before it is credited. Icons carrying 4 and 3 plus a waiting reward of 10
    // give 17.
    int64_t sum = 0;
    auto& flying = world.GetFilter<Filter<Inc<CoinMoveComponent>>>();
    for (auto e : flying) {
        const CoinMoveComponent& coin = flying.Get1(e);
        if (coin.id == kBalanceCoinId && coin.amount > 0) sum += coin.amount;
        if (engine::Transform* icon = coin.transform.get()) engine::Destroy(&icon->gameObject());
        // Destroying each record as it is counted makes a repeated call find nothing and return 0.
        world.DestroyEntity(e);
    }
    auto& pending = world.GetFilter<Filter<Inc<CoinsAddOfWorldCmd>>>();
    for (auto e : pending) {
        const CoinsAddOfWorldCmd& cmd = pending.Get1(e);
        if (cmd.id == kBalanceCoinId && cmd.amount > 0) sum += cmd.amount;
        world.DestroyEntity(e);
    }
    // Landing events left in the world were collected by Run in their frame: they are not counted.
    const auto credited = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
    if (credited > 0) {
        money.Add(credited);
        engine::Log::Info("CoinCollectSystem: credited " + std::to_string(credited) +
                          " coins still in flight when the level ended");
    }
    return credited;
}

void CoinCollectSystem::Destroy() {
    if (_world != nullptr && _world->IsAlive() && _moneyService != nullptr)
        CreditInFlight(*_world, *_moneyService);
}

void CoinCollectSystem::Run() {
    int32_t sum = 0;
    for (auto e : *_finishFilter) {
        const CoinMoverFinishEvent& landed = _finishFilter->Get1(e);
        if (landed.id == kBalanceCoinId) sum += landed.amount;
    }
    if (sum > 0) _moneyService->Add(sum);
    if (_moneyService->isDirty) {
        // The flag is cleared before the cheat key below is read, so coins added there are not
        // hidden by this reset.
        _moneyService->isDirty = false;
        _canvasView->SetCoinValue(_moneyService->amount());
    }
    // Development shortcut; the labels follow next frame.
    if (engine::Input::GetKeyDown(engine::KeyCode::Alpha9)) _moneyService->Add(kCheatCoins);
}

}  // namespace Client
