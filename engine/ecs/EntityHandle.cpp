/*
 * Checks a stored handle against the current state of its world before giving out the id.
 */
#include "engine/ecs/EntityHandle.h"

#include "engine/ecs/World.h"

namespace engine::ecs {

bool EntityHandle::IsAlive() const {
    const World* world = world_.Get();
    // The order matters: the generation is compared only once the world exists and the slot is in
    // use.
    return world && world->IsEntityAlive(id_) && world->Generation(id_) == gen_;
}

bool EntityHandle::Unpack(int& entity) const {
    if (!IsAlive()) return false;
    entity = id_;
    return true;
}

bool EntityHandle::Unpack(const World& world, int& entity) const {
    if (world_ != world.Ref()) return false;
    return Unpack(entity);
}

}  // namespace engine::ecs
