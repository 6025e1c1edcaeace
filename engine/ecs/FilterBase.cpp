#include "engine/ecs/FilterBase.h"

#include "engine/ecs/PoolBase.h"

namespace engine::ecs {

FilterBase::FilterBase(World& world, std::vector<PoolBase*> include, std::vector<PoolBase*> exclude)
    : _world(&world), _include(std::move(include)), _exclude(std::move(exclude)), _width(_include.size()) {}

void FilterBase::Reserve(int entities) {
    _entities.reserve(static_cast<std::size_t>(entities));
    _slots.reserve(static_cast<std::size_t>(entities) * _width);
}

void FilterBase::Unlock() {
    if (--_locks > 0) return;
    // Replaying in order leaves each entity in the state of its last change.
    for (std::size_t i = 0; i < _pending.size(); ++i) Apply(_pending[i].entity, _pending[i].enter);
    _pending.clear();
}

}  // namespace engine::ecs
