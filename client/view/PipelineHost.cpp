/*
 * Builds a world and the systems bound to it, and tears both down; Destroy can run twice, as it
 * does when the destructor follows an explicit call, because reset pointers are skipped.
 */
#include "client/view/PipelineHost.h"

namespace Client {

void PipelineHost::Create() {
    engine::ecs::WorldConfig config;
    config.entityComponentsSize = 4;
    config.filterEntitiesSize = 8;
    world = std::make_unique<engine::ecs::World>(config);
    systems = std::make_unique<engine::ecs::Systems>(*world);
}

void PipelineHost::Destroy() {
    if (systems) {
        systems->Destroy();
        systems.reset();
    }
    if (world) {
        world->Destroy();
        world.reset();
    }
}

}  // namespace Client
