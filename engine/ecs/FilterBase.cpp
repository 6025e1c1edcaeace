#include "engine/ecs/FilterBase.h"

#include "engine/ecs/PoolBase.h"

namespace engine::ecs {

FilterBase::FilterBase(World& world, std::vector<PoolBase*> include, std::vector<PoolBase*> exclude)
    : world_(&world), include_(std::move(include)), exclude_(std::move(exclude)), width_(include_.size()) {}

void FilterBase::Reserve(int entities) {
    entities_.reserve(static_cast<std::size_t>(entities));
    slots_.reserve(static_cast<std::size_t>(entities) * width_);
}

void FilterBase::Unlock() {
    if (--locks_ > 0) return;
    // Replaying in order leaves each entity in the state of its last change.
    for (std::size_t i = 0; i < pending_.size(); ++i) Apply(pending_[i].entity, pending_[i].enter);
    pending_.clear();
}

}  // namespace engine::ecs
