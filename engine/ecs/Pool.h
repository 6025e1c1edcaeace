#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ecs/PoolBase.h"

namespace engine::ecs {

template <class Include, class Exclude>
class Filter;

// A component type may declare a reset routine, detected at compile time:
//     struct Slingshot { bool needInit; static void AutoReset(Slingshot& c) { c = {}; c.needInit = true; } };
// (a non-static member `void AutoReset(Slingshot&)` works too). It runs on every new storage slot
// and whenever a component of the type is removed, so a component added later starts from the
// reset values. Types without one are value-initialised (`= T{}`) on removal.
template <class T>
concept HasAutoReset = requires(T& c) {
    c.AutoReset(c);
};

// Empty structs are tags: membership only, no data is stored for them.
template <class T>
inline constexpr bool kIsTag = std::is_empty_v<T>;

// Storage of one component type in one world. `Get` is get-or-add; references stay valid until the
// next add or removal of the same type (storage moves on removal and may grow on add). Add and Del
// are defined in World.h, which every user includes.
template <class T>
class Pool final : public PoolBase {
    static_assert(std::is_same_v<T, std::remove_cvref_t<T>>, "component types are plain types");
    static_assert(std::is_default_constructible_v<T> && std::is_move_assignable_v<T>,
                  "components must be default-constructible and move-assignable");

public:
    Pool(World& world, int typeIndex, std::string typeName, int denseCapacity, int sparseSize)
        : PoolBase(world, typeIndex, std::move(typeName), denseCapacity, sparseSize) {
        if constexpr (!kIsTag<T>) {
            _items.reserve(static_cast<std::size_t>(denseCapacity) + 1);
            _items.emplace_back();  // slot 0: scratch
        }
    }

    // The entity's component, added (from reset values) when missing. For a dead or out-of-range
    // entity nothing is added and a scratch value is returned (reported with debug checks on).
    [[gnu::always_inline]] T& Get(int entity) {
        if (static_cast<unsigned>(entity) < _sparse.size()) [[likely]] {
            const int slot = _sparse[static_cast<std::size_t>(entity)];
            if (slot != 0) [[likely]]
                return AtSlot(slot);
        }
        return Add(entity);
    }
    // Removes the entity's component (no-op when it has none). If it was the entity's last
    // component the entity is destroyed.
    void Del(int entity);

private:
    template <class, class>
    friend class Filter;

    static T& TagValue() {
        static T tag;
        return tag;
    }
    static void Reset(T& c) {
        if constexpr (HasAutoReset<T>) {
            c.AutoReset(c);
        } else {
            c = T{};
        }
    }

    T& AtSlot([[maybe_unused]] int slot) {
        if constexpr (kIsTag<T>) {
            return TagValue();
        } else {
            return _items[static_cast<std::size_t>(slot)];
        }
    }
    // Value handed out for rejected calls and for filter items whose component went away.
    T& Scratch() {
        if constexpr (kIsTag<T>) {
            return TagValue();
        } else {
            Reset(_items[0]);
            return _items[0];
        }
    }

    // Out of line so that the hit path of Get stays small enough to inline into loops.
    [[gnu::noinline]] T& Add(int entity);

    void MoveDataAndReset(int slot, int last) override {
        if constexpr (!kIsTag<T>) {
            if (slot != last) {
                using std::swap;
                swap(_items[static_cast<std::size_t>(slot)], _items[static_cast<std::size_t>(last)]);
            }
            Reset(_items[static_cast<std::size_t>(last)]);
        }
    }

    struct Empty {};
    // Slots past Count() hold reset values ready for reuse, so an add after a removal neither
    // allocates nor constructs (a std::string member keeps its buffer).
    [[no_unique_address]] std::conditional_t<kIsTag<T>, Empty, std::vector<T>> _items;
};

}  // namespace engine::ecs
