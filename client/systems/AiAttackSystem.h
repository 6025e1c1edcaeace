// AiAttackSystem: the per-frame fight of a unit whose ground AI is in Attack or AttackDoor (the
// AiAttack record). It chases the held target (Pursuit), stops within reach, turns to face it and,
// on the pass after the attack animation reported a landing blow (CharacterAnim), issues one hit as
// a CharacterDamagePrepare entity; melee and ranged units differ only in what that hit becomes.
//
// A unit enters Attack below its reach but leaves it only at reach + 0.1, so it does not flicker at
// the edge. Every state change clears "isAttack" and "isWalk" at the start of the next pass before
// the new state's entry sets its own. The blow flag is cleared at the end of every pass, so events
// that arrive outside Attack never strike later, and several events in one frame are one hit. A
// pursuit's destination is refreshed only when the old path is nearly walked, not every frame.
#pragma once

#include "client/components/AiComponents.h"
#include "client/components/CharacterComponents.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class AiAttackSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr float kLeaveMargin = 0.1f;  // metres beyond the reach before pursuing again
    static constexpr float kTurnSpeed = 360.0f;  // degrees per second towards the target

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_filter);
    }
    void Run() override;
    // Run with an explicit frame time (seconds).
    void Tick(float deltaTime);

    // Issues one hit of `entity` on its held target: a new entity with a CharacterDamagePrepare.
    // The damage is the unit's melee damage, its arrow's for a ranged unit, 0 for neither.
    void AttackTarget(const Character& character, const EyeArea2& eye, int entity);

private:
    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<Character, EyeArea2, AiAttack>>* _filter = nullptr;
};

}  // namespace Client
