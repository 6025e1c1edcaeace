#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>

#include "engine/ecs/FilterBase.h"
#include "engine/ecs/Pool.h"
#include "engine/ecs/World.h"

namespace engine::ecs {

// Component type lists of a filter: Filter<Inc<Position, Velocity>, Exc<Frozen>>.
template <class... T>
struct Inc {};
template <class... T>
struct Exc {};

template <class Include, class Exclude = Exc<>>
class Filter;

// A filter with its pools cached, so typed access is one sparse lookup and no table search:
//     for (int e : *_filter) { _filter->Get1(e).x += _filter->Get2(e).dx; }
// GetN is get-or-add like World::Get, so it stays safe for an entity that lost the component
// earlier in the same loop.
template <class... I, class... E>
class Filter<Inc<I...>, Exc<E...>> final : public FilterBase {
    static_assert(sizeof...(I) > 0, "a filter includes at least one component type");

public:
    explicit Filter(World& world)
        : FilterBase(world, {&world.GetPool<I>()...}, {&world.GetPool<E>()...}),
          pools_(&world.GetPool<I>()...) {}

    // Component N (0-based, in Inc<> order) of the entity.
    template <std::size_t N>
    auto& Get(int entity) {
        return std::get<N>(pools_)->Get(entity);
    }
    auto& Get1(int entity) { return Get<0>(entity); }
    auto& Get2(int entity) requires(sizeof...(I) >= 2) { return Get<1>(entity); }
    auto& Get3(int entity) requires(sizeof...(I) >= 3) { return Get<2>(entity); }
    auto& Get4(int entity) requires(sizeof...(I) >= 4) { return Get<3>(entity); }

    // The pool of included component N.
    template <std::size_t N>
    auto& GetPool() {
        return *std::get<N>(pools_);
    }

private:
    std::tuple<Pool<I>*...> pools_;
};

}  // namespace engine::ecs
