/*
 * Sets up an empty pool: dense_ starts with one placeholder, so the first Insert gets slot 1 and
 * Count() is still 0.
 */
#include "engine/ecs/PoolBase.h"

#include <algorithm>

namespace engine::ecs {

PoolBase::PoolBase(World& world, int typeIndex, std::string typeName, int denseCapacity, int sparseSize)
    : world_(&world), typeIndex_(typeIndex), typeName_(std::move(typeName)) {
    dense_.reserve(static_cast<std::size_t>(std::max(1, denseCapacity)) + 1);
    dense_.push_back(-1);
    sparse_.assign(static_cast<std::size_t>(sparseSize), 0);
}

}  // namespace engine::ecs
