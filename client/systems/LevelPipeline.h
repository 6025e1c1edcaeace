// The level pipeline: every system of a level scene in its fixed order, with the one-frame
// removal steps at their positions. This is the one place the order is written down.
#pragma once

#include <functional>

#include "engine/ecs/Systems.h"

namespace Client {

// Adds the systems and one-frame removals of a level scene to `systems` (before injection).
void AddLevelSystems(engine::ecs::Systems& systems);
// Adds only the rows (numbered 1 to 39 as in the design table) for which `take` is true, each
// with the removal steps that stand at it, in pipeline order: a part of the pipeline for code
// that runs some systems without the rest.
void AddLevelRows(engine::ecs::Systems& systems, const std::function<bool(int row)>& take);

}  // namespace Client
