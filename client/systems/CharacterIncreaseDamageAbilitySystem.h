// CharacterIncreaseDamageAbilitySystem: keeps the count of damage auras each ally stands in, from
// the eye-area trigger reports of aura carriers (CharacterIncreaseDamageAbility).
//
// Exits are handled before enters, so an ally that leaves and re-enters in one frame keeps its
// buff. The buff counts auras: the top effect is shown only when the count goes from 0 to 1 and
// hidden (and the buff removed) only when it falls back to 0. Only living characters of the
// carrier's own team count; a collider of anyone else is skipped (the eye-area layers already see
// one team each, this keeps a stray report from buffing an enemy).
//
// The system remembers, per carrier, the allies it has counted. A carrier whose entity has died
// takes its aura with it: each remembered ally still alive loses one count, as if it had left, in
// the first run after the death (the volume itself outlives the entity for a while and reports
// nothing more).
#pragma once

#include <vector>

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
    struct Aura {
        engine::ecs::EntityHandle carrier;
        std::vector<engine::ecs::EntityHandle> allies;  // one entry per counted entry
    };
    Aura& AuraOf(const engine::ecs::EntityHandle& carrier);
    void Leave(int ally, const engine::ecs::EntityHandle& handle);
    void EndDeadAuras();

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<Character, EyeAreaCollision, CharacterIncreaseDamageAbility>>*
        _filter = nullptr;
    std::vector<Aura> _auras;
};

}  // namespace Client
