// CharacterIncreaseDamageAbilitySystem: keeps the count of damage auras each ally stands in, from
// the eye-area trigger reports of aura carriers (CharacterIncreaseDamageAbility).
//
// Exits are handled before enters, so an ally that leaves and re-enters in one frame keeps its
// buff. The buff counts auras: the top effect is shown only when the count goes from 0 to 1 and
// hidden (and the buff removed) only when it falls back to 0. A collider whose character is gone
// is skipped. Every reported collider is taken to belong to a character (the eye-area layers only
// see character layers).
#pragma once

#include "client/components/CharacterComponents.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class CharacterIncreaseDamageAbilitySystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_filter);
    }
    void Run() override;

private:
    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<Character, EyeAreaCollision, CharacterIncreaseDamageAbility>>*
        _filter = nullptr;
};

}  // namespace Client
