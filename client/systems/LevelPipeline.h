// The level pipeline: every system of a level scene in its fixed order, with the one-frame
// removal steps at their positions. This is the one place the order is written down.
#pragma once

#include "engine/ecs/Systems.h"

namespace Client {

// Adds the systems and one-frame removals of a level scene to `systems` (before injection).
void AddLevelSystems(engine::ecs::Systems& systems);

}  // namespace Client
