#pragma once

namespace engine::ecs {

// Initial capacities of a world. Every one of them grows on demand (doubling); they only decide
// how much is reserved up front, so steady-state play allocates nothing.
struct WorldConfig {
    int entities = 512;            // entity slots (and the length of every sparse index)
    int recycledEntities = 512;    // free-slot stack
    int pools = 512;               // component pool table
    int filters = 512;             // filter table
    int poolDenseSize = 512;       // components per pool
    int entityComponentsSize = 4;  // component list of each entity
    int filterEntitiesSize = 8;    // entities per filter
};

}  // namespace engine::ecs
