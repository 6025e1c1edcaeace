/*
 * Takes each entity's damage off its health, then shows the hit on the character or door the
 * entity stands for. Health, the zero event and the AI flag are written first, and the feedback
 * only reads the result. The Damage records themselves stay in place after this pass.
 */
#include "client/systems/DamageSystem.h"

#include "client/components/CharacterAiComponents.h"
#include "client/components/CharacterComponents.h"
#include "client/components/DeathComponents.h"
#include "client/services/GameSound.h"
#include "client/view/BattleFeedback.h"
#include "client/view/CharacterView.h"
#include "client/view/HitFeedback.h"

namespace Client {

void DamageSystem::Run() {
    for (auto e : *_filter) {
        const Damage& damage = _filter->Get1(e);
        if (!_world->Has<Health>(e)) continue;
        Health& health = _world->Get<Health>(e);
        // The subtraction is done in 64 bits so a very large amount cannot wrap round. With 30
        // health and 50 damage, left is -20 and 0 is stored.
        const int64_t left = static_cast<int64_t>(health.cur) - damage.amount;
        health.cur = left < 0 ? 0 : static_cast<int32_t>(left);
        // Exactly zero counts as well: 50 damage on 50 health raises the event.
        if (left < 1) _world->Get<HealthZeroEvent>(e);
        if (_world->Has<Ai>(e)) _world->Get<Ai>(e).selfHit = true;
        // An amount of zero or less shows nothing, although the AI above was still told of a hit.
        if (damage.amount > 0) Feedback(e, health, damage.amount);
    }
}

void DamageSystem::Feedback(int entity, const Health& health, int amount) {
    if (_world->Has<Character>(entity)) {
        if (CharacterView* view = _world->Get<Character>(entity).view.get()) {
            HitFeedback::OnCharacterHit(*view);
            if (DamageNumbers* numbers = DamageNumbers::Instance())
                numbers->Show(view->transform().position() + engine::Vector3(0, 2.7f, 0), amount,
                              DamageNumbers::Kind::Unit);
        }
    } else if (_world->Has<DoorFeedback>(entity)) {
        if (engine::Transform* door = _world->Get<DoorFeedback>(entity).door.get()) {
            // The door's look depends on the share of health that remains; a maximum of 0 is read
            // as none left, which avoids a division by zero.
            const float left =
                health.max > 0 ? static_cast<float>(health.cur) / static_cast<float>(health.max) : 0.0f;
            HitFeedback::OnDoorHit(*door, left);
            if (DamageNumbers* numbers = DamageNumbers::Instance())
                numbers->Show(door->position() + engine::Vector3(0, 3.4f, 0.6f), amount,
                              DamageNumbers::Kind::Door);
            GameSound::PlayAt(Sfx::DoorHit, door->position());
        }
    }
}

}  // namespace Client
