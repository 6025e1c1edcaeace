// HealthBarSystem: redraws the floating bar of every unit damaged this frame as cur / max, and
// hides the bar of a unit brought to zero (it dies in this frame). Bars of units not hit this
// frame are left alone; a new unit's bar starts full (CreateCharacter).
#pragma once

#include "client/components/CharacterComponents.h"
#include "client/components/DamageComponents.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class HealthBarSystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_filter);
    }
    void Run() override;

private:
    engine::ecs::Filter<engine::ecs::Inc<Damage, Health, HealthBar>>* _filter = nullptr;
};

}  // namespace Client
