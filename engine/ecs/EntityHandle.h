#pragma once

#include <cstdint>

#include "engine/ecs/WorldRef.h"

namespace engine::ecs {

// A stored reference to an entity: slot index, the slot's 16-bit generation and the world.
// Alive when the world is alive, the slot is in use and the generations match, so a handle kept
// across frames can always be asked whether its entity still exists. A default handle is dead
// (generations start at 1). Use it for anything that outlives one system run; inside an iteration
// use the plain int entity id.
class EntityHandle {
public:
    EntityHandle() = default;

    bool IsAlive() const;

    // On success sets `entity` to the id and returns true; false (entity untouched) when dead.
    bool Unpack(int& entity) const;
    // As above, and also false when the handle belongs to another world.
    bool Unpack(const World& world, int& entity) const;

    // The handle's world, or nullptr when that world has been destroyed.
    World* GetWorld() const { return _world.Get(); }
    int Id() const { return _id; }                     // unchecked slot index, -1 when unset
    std::uint16_t Generation() const { return _gen; }  // 1..65535, 0 when unset

    friend bool operator==(const EntityHandle&, const EntityHandle&) = default;

private:
    friend class World;
    EntityHandle(int id, std::uint16_t gen, WorldRef world) : _id(id), _gen(gen), _world(world) {}

    int _id = -1;
    std::uint16_t _gen = 0;
    WorldRef _world;
};

}  // namespace engine::ecs
