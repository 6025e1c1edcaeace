/*
 * Appends each collider that enters or leaves the trigger to the enter or exit list of the owner's
 * component. Both callbacks go through one lookup, which yields null when the handle no longer
 * unpacks. Repeats are kept.
 */
#include "client/view/EyeArea.h"

#include "client/components/CharacterComponents.h"
#include "engine/ecs/World.h"
#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(EyeArea);

namespace {
EyeAreaCollision* CollisionOf(const engine::ecs::EntityHandle& handle) {
    int entity = -1;
    if (!handle.Unpack(entity)) return nullptr;
    return &handle.GetWorld()->Get<EyeAreaCollision>(entity);
}
}  // namespace

void EyeArea::OnTriggerEnter(engine::Collider& other) {
    if (EyeAreaCollision* c = CollisionOf(ecsEntity)) c->enter.push_back(&other);
}

void EyeArea::OnTriggerExit(engine::Collider& other) {
    if (EyeAreaCollision* c = CollisionOf(ecsEntity)) c->exit.push_back(&other);
}

}  // namespace Client
