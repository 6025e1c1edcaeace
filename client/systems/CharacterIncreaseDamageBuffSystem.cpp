/*
 * Adds the attacker's aura count to the blow in place, so 3 damage with 2 auras becomes 5; it must
 * therefore run once per blow, before the blow is landed. Blows whose attacker is gone stay
 * unchanged.
 */
#include "client/systems/CharacterIncreaseDamageBuffSystem.h"

#include "client/components/AiComponents.h"

namespace Client {

void CharacterIncreaseDamageBuffSystem::Run() {
    for (auto e : *_filter) {
        CharacterDamagePrepare& blow = _filter->Get1(e);
        int attacker = -1;
        if (!blow.selfEntity.Unpack(attacker)) continue;
        engine::ecs::World* world = blow.selfEntity.GetWorld();
        if (world->Has<CharacterIncreaseDamageBuff>(attacker))
            blow.damageAmount += world->Get<CharacterIncreaseDamageBuff>(attacker).amount;
    }
}

}  // namespace Client
