#include "client/systems/CharacterIncreaseDamageAbilitySystem.h"

#include <algorithm>

#include "client/components/AiComponents.h"
#include "client/components/DeathComponents.h"
#include "client/view/CharacterView.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

namespace Client {

namespace {

// The living character entity a reported collider belongs to, or -1.
int AllyOf(const engine::Collider* collider, engine::ecs::EntityHandle* handle) {
    if (collider == nullptr) return -1;
    const CharacterView* view = collider->gameObject().GetComponentInParent<CharacterView>();
    int entity = -1;
    if (view == nullptr || !view->ecsEntity.Unpack(entity)) return -1;
    *handle = view->ecsEntity;
    return entity;
}

}  // namespace

void CharacterIncreaseDamageAbilitySystem::Run() {
    for (auto e : *_filter) {
        const Character& carrier = _filter->Get1(e);
        const EyeAreaCollision& collision = _filter->Get2(e);
        for (const engine::Collider* collider : collision.exit) {
            engine::ecs::EntityHandle handle;
            const int ally = AllyOf(collider, &handle);
            if (ally < 0) continue;
            CharacterIncreaseDamageBuff& buff = _world->Get<CharacterIncreaseDamageBuff>(ally);
            buff.amount = std::max(0, buff.amount - 1);
            if (buff.amount == 0) {
                _world->Del<CharacterIncreaseDamageBuff>(ally);
                _world->Get<CharacterTopFxHide>(_world->NewEntity()).entity = handle;
            }
        }
        const CharacterView* carrierView = carrier.view.get();
        for (const engine::Collider* collider : collision.enter) {
            engine::ecs::EntityHandle handle;
            const int ally = AllyOf(collider, &handle);
            if (ally < 0) continue;
            CharacterIncreaseDamageBuff& buff = _world->Get<CharacterIncreaseDamageBuff>(ally);
            if (buff.amount == 0 && carrierView != nullptr && carrierView->bardFxForAlly)
                _world->Get<CharacterTopFxShow>(_world->NewEntity()).Init(carrierView->bardFxForAlly, handle);
            buff.amount += 1;
        }
    }
}

}  // namespace Client
