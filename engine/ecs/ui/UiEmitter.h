#pragma once

#include <utility>

#include "engine/ecs/World.h"
#include "engine/ecs/WorldRef.h"
#include "engine/ecs/ui/UiEvents.h"

namespace engine::ecs {

// Posts UI events into a world: each Post creates a new entity carrying the event component. The
// canvas drives it (or subclasses it) from its input handling, between pipeline runs. The emitter
// holds its world weakly: once the world is destroyed, posting does nothing.
class UiEmitter {
public:
    UiEmitter() = default;
    virtual ~UiEmitter() = default;
    UiEmitter(const UiEmitter&) = delete;
    UiEmitter& operator=(const UiEmitter&) = delete;

    void Connect(World& world) { _world = world.Ref(); }
    void Disconnect() { _world = WorldRef(); }
    // The connected world, or nullptr when none is connected or it has been destroyed.
    World* GetWorld() const { return _world.Get(); }

    // Posts the event on a new entity; returns false (and posts nothing) without a live world.
    //     emitter.Post(UiClickEvent{"lobby.start", {120, 40}});
    template <UiEvent E>
    bool Post(E event) {
        World* world = _world.Get();
        if (!world || !world->IsAlive()) return false;
        world->Get<E>(world->NewEntity()) = std::move(event);
        return true;
    }

private:
    WorldRef _world;
};

}  // namespace engine::ecs
