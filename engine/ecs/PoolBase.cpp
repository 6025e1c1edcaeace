/*
 * Starts a pool as an empty sparse set: slot 0 is occupied up front, so real components start at
 * slot 1 and 0 can mean absent.
 */
#include "engine/ecs/PoolBase.h"

#include <algorithm>

namespace engine::ecs {

PoolBase::PoolBase(World& world, int typeIndex, std::string typeName, int denseCapacity, int sparseSize)
    : _world(&world), _typeIndex(typeIndex), _typeName(std::move(typeName)) {
    _dense.reserve(static_cast<std::size_t>(std::max(1, denseCapacity)) + 1);
    _dense.push_back(-1);
    _sparse.assign(static_cast<std::size_t>(sparseSize), 0);
}

}  // namespace engine::ecs
