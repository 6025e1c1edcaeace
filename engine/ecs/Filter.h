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

// A filter with typed access to the included components:
//     for (auto e : *_filter) { _filter->Get1(e).x += _filter->Get2(e).dx; }
// Iteration yields a Filter::Item (the entity id, converting to int, and its position). Given an
// Item, GetN reads the pool slot cached in the filter: no lookup, the fastest path. Given a plain
// int entity (`for (int e : filter)`), GetN goes through the pool's sparse index and is get-or-add
// like World::Get. An Item whose entity lost the component earlier in the same loop yields a
// scratch value. Like an iterator, an Item is valid only during the iteration (or Lock()) that
// produced it: it points into the filter's slot cache, which may move once the filter is unlocked.
template <class... I, class... E>
class Filter<Inc<I...>, Exc<E...>> final : public FilterBase {
    static_assert(sizeof...(I) > 0, "a filter includes at least one component type");

public:
    struct Item {
        int entity;
        int index;
        const int* slots;  // this entity's cached pool slots, valid during the iteration
        operator int() const { return entity; }  // NOLINT(google-explicit-constructor): an item is its entity
    };
    using Iterator = BasicIterator<Item>;
    Iterator begin() { return Iterator(this, 0, true); }
    Iterator end() { return Iterator(this, Count(), false); }
    // The item at `index`, for index loops under Lock().
    Item ItemAt(int index) const { return MakeItem<Item>(index); }

    explicit Filter(World& world)
        : FilterBase(world, {&world.GetPool<I>()...}, {&world.GetPool<E>()...}),
          _pools(&world.GetPool<I>()...) {}

    // Component N (0-based, in Inc<> order) of the item's entity.
    template <std::size_t N>
    [[gnu::always_inline]] auto& Get(Item item) {
        return std::get<N>(_pools)->AtSlot(item.slots[N]);
    }
    template <std::size_t N>
    auto& Get(int entity) {
        return std::get<N>(_pools)->Get(entity);
    }

    template <class Key>
    auto& Get1(Key e) {
        return Get<0>(e);
    }
    template <class Key>
    auto& Get2(Key e) requires(sizeof...(I) >= 2) {
        return Get<1>(e);
    }
    template <class Key>
    auto& Get3(Key e) requires(sizeof...(I) >= 3) {
        return Get<2>(e);
    }
    template <class Key>
    auto& Get4(Key e) requires(sizeof...(I) >= 4) {
        return Get<3>(e);
    }

    // The pool of included component N.
    template <std::size_t N>
    auto& GetPool() {
        return *std::get<N>(_pools);
    }

private:
    std::tuple<Pool<I>*...> _pools;
};

}  // namespace engine::ecs
