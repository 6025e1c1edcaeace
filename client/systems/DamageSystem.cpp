#include "client/systems/DamageSystem.h"

#include "client/components/CharacterAiComponents.h"
#include "client/components/CharacterComponents.h"

namespace Client {

void DamageSystem::Run() {
    for (auto e : *_filter) {
        const Damage& damage = _filter->Get1(e);
        if (!_world->Has<Health>(e)) continue;
        Health& health = _world->Get<Health>(e);
        const int64_t left = static_cast<int64_t>(health.cur) - damage.amount;
        health.cur = left < 0 ? 0 : static_cast<int32_t>(left);
        if (left < 1) _world->Get<HealthZeroEvent>(e);
        if (_world->Has<Ai>(e)) _world->Get<Ai>(e).selfHit = true;
    }
}

}  // namespace Client
