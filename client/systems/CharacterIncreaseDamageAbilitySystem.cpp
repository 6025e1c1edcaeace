/*
 * Turns trigger enters and exits into a per-ally aura count and raises show and hide commands for
 * the top effect. The count lives in the ally's buff, while _auras holds the matching entries per
 * carrier, so a dead carrier's share can be taken back. Each run first settles dead carriers, then
 * for every living one handles exits and after them enters. Both records must change together, or
 * the counts drift apart.
 */
#include "client/systems/CharacterIncreaseDamageAbilitySystem.h"

#include <algorithm>

#include "client/components/AiComponents.h"
#include "client/components/DeathComponents.h"
#include "client/view/CharacterView.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

namespace Client {

namespace {

// The living character entity of team `team` that a reported collider belongs to, or -1.
int AllyOf(engine::ecs::World& world, const engine::Collider* collider, int team,
           engine::ecs::EntityHandle* handle) {
    if (collider == nullptr) return -1;
    // Searches upwards, so a collider on a child object still finds its character. The handle is
    // written only on success; callers must test the result before using it.
    const CharacterView* view = collider->gameObject().GetComponentInParent<CharacterView>();
    int entity = -1;
    if (view == nullptr || !view->ecsEntity.Unpack(world, entity)) return -1;
    if (!world.Has<Character>(entity) || world.Get<Character>(entity).teamId != team) return -1;
    *handle = view->ecsEntity;
    return entity;
}

}  // namespace

CharacterIncreaseDamageAbilitySystem::Aura& CharacterIncreaseDamageAbilitySystem::AuraOf(
    const engine::ecs::EntityHandle& carrier) {
    for (Aura& aura : _auras)
        if (aura.carrier == carrier) return aura;
    // The returned reference holds only until _auras next grows or shrinks. Run fetches it anew
    // for each carrier, and Leave does not touch the list.
    _auras.push_back(Aura{carrier, {}});
    return _auras.back();
}

void CharacterIncreaseDamageAbilitySystem::Leave(int ally, const engine::ecs::EntityHandle& handle) {
    CharacterIncreaseDamageBuff& buff = _world->Get<CharacterIncreaseDamageBuff>(ally);
    // Leaving one of two auras goes from 2 to 1 and keeps the buff; leaving the last goes to 0,
    // which removes it. The floor at 0 stops an uncounted exit from making the amount negative.
    buff.amount = std::max(0, buff.amount - 1);
    if (buff.amount == 0) {
        _world->Del<CharacterIncreaseDamageBuff>(ally);
        _world->Get<CharacterTopFxHide>(_world->NewEntity()).entity = handle;
    }
}

void CharacterIncreaseDamageAbilitySystem::EndDeadAuras() {
    for (size_t i = 0; i < _auras.size();) {
        Aura& aura = _auras[i];
        // Dead carriers no longer match the filter, so this list is the only way to reach their
        // allies.
        if (aura.carrier.IsAlive()) {
            ++i;
            continue;
        }
        for (const engine::ecs::EntityHandle& handle : aura.allies) {
            int ally = -1;
            // An ally may be listed more than once and loses one count per entry. The Has test
            // stops a later entry from recreating a buff that an earlier one removed.
            if (handle.Unpack(*_world, ally) && _world->Has<CharacterIncreaseDamageBuff>(ally))
                Leave(ally, handle);
        }
        // The index stays put, as the next aura slides into this place.
        _auras.erase(_auras.begin() + std::ptrdiff_t(i));
    }
}

void CharacterIncreaseDamageAbilitySystem::Run() {
    EndDeadAuras();
    for (auto e : *_filter) {
        const Character& carrier = _filter->Get1(e);
        const EyeAreaCollision& collision = _filter->Get2(e);
        Aura& aura = AuraOf(_world->Pack(e));
        std::erase_if(aura.allies, [&](const engine::ecs::EntityHandle& h) { return !h.IsAlive(); });
        for (const engine::Collider* collider : collision.exit) {
            engine::ecs::EntityHandle handle;
            const int ally = AllyOf(*_world, collider, carrier.teamId, &handle);
            if (ally < 0) continue;
            // Erases one entry per exit, so an ally counted through two colliders stays listed
            // until both have left.
            if (auto it = std::find(aura.allies.begin(), aura.allies.end(), handle); it != aura.allies.end())
                aura.allies.erase(it);
            Leave(ally, handle);
        }
        const CharacterView* carrierView = carrier.view.get();
        for (const engine::Collider* collider : collision.enter) {
            engine::ecs::EntityHandle handle;
            const int ally = AllyOf(*_world, collider, carrier.teamId, &handle);
            if (ally < 0) continue;
            CharacterIncreaseDamageBuff& buff = _world->Get<CharacterIncreaseDamageBuff>(ally);
            // Tested before the increment, so only the step from 0 to 1 shows the effect. A
            // carrier without an ally effect still counts.
            if (buff.amount == 0 && carrierView != nullptr && carrierView->bardFxForAlly)
                _world->Get<CharacterTopFxShow>(_world->NewEntity()).Init(carrierView->bardFxForAlly, handle);
            buff.amount += 1;
            aura.allies.push_back(handle);
        }
    }
}

}  // namespace Client
