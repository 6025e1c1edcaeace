#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ecs/PoolBase.h"

namespace engine::ecs {

// A component type may declare a reset routine, detected at compile time:
//     struct Slingshot { bool needInit; static void AutoReset(Slingshot& c) { c = {}; c.needInit = true; } };
// (a non-static member `void AutoReset(Slingshot&)` works too). It runs on every new storage slot
// and whenever a component of the type is removed, so a component added later starts from the
// reset values. Types without one are value-initialised (`= T{}`) on removal.
template <class T>
concept HasAutoReset = requires(T& c) { c.AutoReset(c); };

// Empty structs are tags: membership only, no data is stored for them.
template <class T>
inline constexpr bool kIsTag = std::is_empty_v<T>;

// Storage of one component type in one world. `Get` is get-or-add; references stay valid until the
// next add or removal of the same type (dense storage moves on removal and may grow on add).
template <class T>
class Pool final : public PoolBase {
    static_assert(std::is_same_v<T, std::remove_cvref_t<T>>, "component types are plain types");
    static_assert(std::is_default_constructible_v<T> && std::is_move_assignable_v<T>,
                  "components must be default-constructible and move-assignable");

public:
    Pool(World& world, int typeIndex, std::string typeName, int denseCapacity, int sparseSize)
        : PoolBase(world, typeIndex, std::move(typeName), denseCapacity, sparseSize) {
        if constexpr (!kIsTag<T>) items_.reserve(static_cast<std::size_t>(denseCapacity));
    }

    // The entity's component, added (from reset values) when missing. For a dead or out-of-range
    // entity nothing is added and a scratch value is returned (reported with debug checks on).
    T& Get(int entity) {
        if (static_cast<unsigned>(entity) < sparse_.size()) [[likely]] {
            int index = sparse_[entity];
            if (index >= 0) [[likely]] {
                if constexpr (kIsTag<T>) {
                    return TagValue();
                } else {
                    return items_[static_cast<std::size_t>(index)];
                }
            }
        }
        return Add(entity);
    }

private:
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

    T& Add(int entity) {
        if (!BeginAdd(entity)) {
            if constexpr (kIsTag<T>) {
                return TagValue();
            } else {
                Reset(scratch_);
                return scratch_;
            }
        }
        int index = Insert(entity);
        if constexpr (!kIsTag<T>) {
            if (static_cast<std::size_t>(index) == items_.size()) {
                items_.emplace_back();
                if constexpr (HasAutoReset<T>) items_.back().AutoReset(items_.back());
            }
        }
        EndAdd(entity);
        if constexpr (kIsTag<T>) {
            return TagValue();
        } else {
            return items_[static_cast<std::size_t>(index)];
        }
    }

    void MoveDataAndReset(int index, int last) override {
        if constexpr (!kIsTag<T>) {
            if (index != last) {
                using std::swap;
                swap(items_[static_cast<std::size_t>(index)], items_[static_cast<std::size_t>(last)]);
            }
            Reset(items_[static_cast<std::size_t>(last)]);
        }
    }

    struct Empty {};
    // Slots [Count(), items_.size()) hold reset values ready for reuse, so an add after a removal
    // neither allocates nor constructs.
    [[no_unique_address]] std::conditional_t<kIsTag<T>, Empty, std::vector<T>> items_;
    [[no_unique_address]] std::conditional_t<kIsTag<T>, Empty, T> scratch_{};
};

}  // namespace engine::ecs
