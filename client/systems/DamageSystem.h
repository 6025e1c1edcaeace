// DamageSystem: the one place health goes down. Every source of harm adds to the victim's Damage
// record during the frame, so here each victim loses the frame's sum once: health is floored at 0,
// and reaching it raises HealthZeroEvent, which the death and door steps turn into a death or the
// door's fall. A unit with a ground AI learns it was hit (Ai.selfHit), whatever health remains.
// Damage on an entity without Health counts for nothing. A hurt character flashes and a hurt door
// shakes and cracks (HitFeedback); each hurt victim shows one floating number with the frame's
// sum, so a volley's arrows landing together read as one hit (DamageNumbers). That is look only.
#pragma once

#include "client/components/CharacterComponents.h"
#include "client/components/DamageComponents.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class DamageSystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_filter);
    }
    void Run() override;

private:
    void Feedback(int entity, const Health& health, int amount);
    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<Damage>>* _filter = nullptr;
};

}  // namespace Client
