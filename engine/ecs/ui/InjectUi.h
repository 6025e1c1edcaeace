#pragma once

#include <concepts>

#include "engine/ecs/Systems.h"
#include "engine/ecs/ui/UiEmitter.h"

namespace engine::ecs {

// Connects the emitter to the pipeline's world, registers it for injection under its own class (a
// field of type UiEmitter* or of that class receives it) and appends the one-frame removal of every
// UI event type, in UiEventTypes order. Call it after the last system has been added, so events
// posted between frames are seen by the whole next run and removed at its end.
template <std::derived_from<UiEmitter> E>
Systems& InjectUi(Systems& systems, E& emitter) {
    emitter.Connect(systems.GetWorld());
    systems.Inject(emitter);
    UiEventTypes::ForEach([&systems]<class Event>() { systems.OneFrame<Event>(); });
    return systems;
}

}  // namespace engine::ecs
