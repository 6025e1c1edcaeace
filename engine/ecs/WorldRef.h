#pragma once

#include <cstdint>

namespace engine::ecs {

class World;

// A weak reference to a world that survives the world: it resolves to nullptr once the world has
// been destroyed, even if a new world now lives at the same address. Worlds live in a small
// process-wide table; the serial of a table slot advances every time a world leaves it.
class WorldRef {
public:
    WorldRef() = default;

    // The world, or nullptr when it has been destroyed (or the reference was never set).
    World* Get() const;

    friend bool operator==(const WorldRef&, const WorldRef&) = default;

private:
    friend class World;
    WorldRef(std::uint16_t slot, std::uint32_t serial) : _slot(slot), _serial(serial) {}

    std::uint16_t _slot = 0;    // index in the world table
    std::uint32_t _serial = 0;  // 0 never names a live world
};

}  // namespace engine::ecs
