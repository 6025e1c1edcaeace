/*
 * Turns animation markers into a flag on the character's ECS entity, reached through the character
 * view's packed handle.
 */
#include "client/view/CharacterAnim.h"

#include "client/components/AiComponents.h"
#include "client/view/CharacterView.h"
#include "engine/ecs/World.h"
#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(CharacterAnim);

void CharacterAnim::OnAnimationEvent(const engine::AnimationEvent& event) {
    if (event.functionName == "OnSwordAttack") OnSwordAttack();
    if (event.functionName == "OnAttack") OnAttack();
}

void CharacterAnim::MarkBlow() {
    const CharacterView* view = characterView.get();
    if (view == nullptr) return;
    int entity = -1;
    if (!view->ecsEntity.Unpack(entity)) return;
    engine::ecs::World* world = view->ecsEntity.GetWorld();
    // Has must come before Get, because Get adds a missing component and would give AiAttack to a
    // unit that is not fighting.
    if (world == nullptr || !world->Has<AiAttack>(entity)) return;
    world->Get<AiAttack>(entity).animAttackEvent = true;
}

}  // namespace Client
