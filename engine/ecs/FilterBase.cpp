#include "engine/ecs/FilterBase.h"

#include "engine/ecs/PoolBase.h"

namespace engine::ecs {

FilterBase::FilterBase(World& world, std::vector<PoolBase*> include, std::vector<PoolBase*> exclude)
    : world_(&world), include_(std::move(include)), exclude_(std::move(exclude)), width_(include_.size()) {}

bool FilterBase::Matches(int entity) const {
    for (const PoolBase* pool : include_) {
        if (!pool->Has(entity)) return false;
    }
    for (const PoolBase* pool : exclude_) {
        if (pool->Has(entity)) return false;
    }
    return true;
}

void FilterBase::Reserve(int entities) {
    entities_.reserve(static_cast<std::size_t>(entities));
    slots_.reserve(static_cast<std::size_t>(entities) * width_);
}

void FilterBase::Enter(int entity) {
    sparse_[static_cast<std::size_t>(entity)] = static_cast<int>(entities_.size());
    entities_.push_back(entity);
    for (const PoolBase* pool : include_) slots_.push_back(pool->sparse_[static_cast<std::size_t>(entity)]);
}

void FilterBase::Unlock() {
    if (--locks_ > 0) return;
    // Replaying in order leaves each entity in the state of its last change.
    for (std::size_t i = 0; i < pending_.size(); ++i) Apply(pending_[i].entity, pending_[i].enter);
    pending_.clear();
}

}  // namespace engine::ecs
