// CharacterAnim: sits on a character's animated model and tells the attack behaviour when a blow
// lands. The attack clips carry the markers "OnSwordAttack" and "OnAttack"; both only raise the
// unit's AiAttack.animAttackEvent, which the next AiAttackSystem pass turns into at most one hit.
// Events for a unit that is not fighting (no AiAttack) or whose entity has died are ignored.
#pragma once

#include "engine/anim/IAnimationEventReceiver.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace Client {

class CharacterView;

class CharacterAnim final : public engine::Behaviour, public engine::IAnimationEventReceiver {
public:
    engine::Ref<CharacterView> characterView;  // the character this model belongs to

    void OnSwordAttack() { MarkBlow(); }
    void OnAttack() { MarkBlow(); }
    void OnAnimationEvent(const engine::AnimationEvent& event) override;

    template <class V>
    void Reflect(V& v) {
        v("characterView", characterView);
    }

private:
    void MarkBlow();
};

}  // namespace Client
