/*
 * Turns a stored handle back into an entity id; Unpack succeeds only through IsAlive.
 */
#include "engine/ecs/EntityHandle.h"

#include "engine/ecs/World.h"

namespace engine::ecs {

bool EntityHandle::IsAlive() const {
    const World* world = _world.Get();
    // A reused slot is alive again, so only the generation exposes a stale handle.
    return world && world->IsEntityAlive(_id) && world->Generation(_id) == _gen;
}

bool EntityHandle::Unpack(int& entity) const {
    if (!IsAlive()) return false;
    entity = _id;
    return true;
}

bool EntityHandle::Unpack(const World& world, int& entity) const {
    if (_world != world.Ref()) return false;
    return Unpack(entity);
}

}  // namespace engine::ecs
