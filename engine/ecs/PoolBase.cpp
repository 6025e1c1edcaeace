#include "engine/ecs/PoolBase.h"

#include <algorithm>

#include "engine/ecs/World.h"
#include "engine/ecs/detail/Report.h"

namespace engine::ecs {

PoolBase::PoolBase(World& world, int typeIndex, std::string typeName, int denseCapacity, int sparseSize)
    : world_(&world), typeIndex_(typeIndex), typeName_(std::move(typeName)) {
    dense_.reserve(static_cast<std::size_t>(std::max(1, denseCapacity)));
    sparse_.assign(static_cast<std::size_t>(sparseSize), -1);
}

void PoolBase::Del(int entity) {
    if (!Has(entity)) {
        // Deleting an absent component is fine; deleting from a dead entity is a stale id.
        if (!world_->IsAlive() || !world_->IsEntityAlive(entity)) {
            world_->CheckMutation(entity, "World::Del", typeName_);
        }
        return;
    }
    RemoveSlot(entity);
    world_->OnRemoved(entity, typeIndex_);
}

bool PoolBase::BeginAdd(int entity) { return world_->CheckMutation(entity, "World::Get", typeName_); }

void PoolBase::EndAdd(int entity) { world_->OnAdded(entity, typeIndex_); }

void PoolBase::RemoveSlot(int entity) {
    const int index = sparse_[static_cast<std::size_t>(entity)];
    const int last = static_cast<int>(dense_.size()) - 1;
    MoveDataAndReset(index, last);
    const int moved = dense_[static_cast<std::size_t>(last)];
    dense_[static_cast<std::size_t>(index)] = moved;
    sparse_[static_cast<std::size_t>(moved)] = index;
    dense_.pop_back();
    sparse_[static_cast<std::size_t>(entity)] = -1;
}

}  // namespace engine::ecs
