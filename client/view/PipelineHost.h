// A scene's world and pipeline, owned together: built in the first frame, run every frame,
// destroyed pipeline first, then the world.
#pragma once

#include <memory>

#include "engine/ecs/Ecs.h"

namespace Client {

struct PipelineHost {
    std::unique_ptr<engine::ecs::World> world;
    std::unique_ptr<engine::ecs::Systems> systems;

    // A new world with the level capacities (4 components per entity, 8 entities per filter).
    void Create();
    void Run() {
        if (systems) systems->Run();
    }
    void Destroy();
    ~PipelineHost() { Destroy(); }
};

}  // namespace Client
