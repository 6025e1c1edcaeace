#pragma once

#include <cstddef>
#include <vector>

namespace engine::ecs {

class PoolBase;
class World;

// What iterating a FilterBase yields: the entity id (it converts to int) and its position.
struct FilterItem {
    int entity;
    int index;
    const int* slots;                        // the entity's cached pool slots, valid during the iteration
    operator int() const { return entity; }  // NOLINT(google-explicit-constructor): an item is its entity
};

// The entities that have every included component type and none of the excluded ones, kept current
// by the world as components come and go. Entities sit in a dense array (iteration order: order of
// entry; a leaving entity's place is taken by the last one). Next to each entity the filter keeps
// the pool slot of each included component, so iteration reads two sequential arrays and the
// component data, with no dependent lookup.
//
// While any iteration runs (range-for, or an explicit Lock()), entries and exits are queued and
// applied in order when the outermost iteration ends, so indices and the count stay fixed for the
// whole loop, nested and re-entrant loops included. An entity that loses a component (or is
// destroyed) during the loop is still visited by the rest of it; check `world.IsEntityAlive(e)` or
// `Has` where that matters.
class FilterBase {
public:
    virtual ~FilterBase() = default;
    FilterBase(const FilterBase&) = delete;
    FilterBase& operator=(const FilterBase&) = delete;

    int Count() const { return static_cast<int>(entities_.size()); }
    bool IsEmpty() const { return entities_.empty(); }
    // Entity at `index` (0 <= index < Count()).
    int Entity(int index) const { return entities_[static_cast<std::size_t>(index)]; }
    bool Contains(int entity) const {
        return static_cast<unsigned>(entity) < sparse_.size() &&
               sparse_[static_cast<std::size_t>(entity)] >= 0;
    }
    World& GetWorld() const { return *world_; }

    // Holds the filter still for an index loop: `auto lock = filter.Lock(); for (int i = 0, n =
    // filter.Count(); i < n; ++i) ...`. Range-for takes the lock itself.
    class [[nodiscard]] LockGuard {
    public:
        explicit LockGuard(FilterBase& filter) : filter_(&filter) { ++filter_->locks_; }
        ~LockGuard() { filter_->Unlock(); }
        LockGuard(const LockGuard&) = delete;
        LockGuard& operator=(const LockGuard&) = delete;

    private:
        FilterBase* filter_;
    };
    LockGuard Lock() { return LockGuard(*this); }

    // Range-for support: `for (int e : filter)`. The begin iterator owns the lock; copies do not.
    // Filter<...> iterates with its own item type (see Filter.h).
    template <class ItemT>
    class BasicIterator {
    public:
        BasicIterator(FilterBase* filter, int index, bool ownsLock)
            : filter_(filter), index_(index), ownsLock_(ownsLock) {
            if (ownsLock_) ++filter_->locks_;
        }
        BasicIterator(const BasicIterator& other)
            : filter_(other.filter_), index_(other.index_), ownsLock_(false) {}
        BasicIterator& operator=(const BasicIterator&) = delete;
        ~BasicIterator() {
            if (ownsLock_) filter_->Unlock();
        }
        ItemT operator*() const { return filter_->MakeItem<ItemT>(index_); }
        BasicIterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator!=(const BasicIterator& other) const { return index_ != other.index_; }
        bool operator==(const BasicIterator& other) const { return index_ == other.index_; }

    private:
        FilterBase* filter_;
        int index_;
        bool ownsLock_;
    };
    using Iterator = BasicIterator<FilterItem>;
    Iterator begin() { return Iterator(this, 0, true); }
    Iterator end() { return Iterator(this, Count(), false); }

protected:
    FilterBase(World& world, std::vector<PoolBase*> include, std::vector<PoolBase*> exclude);

    template <class ItemT>
    ItemT MakeItem(int index) const {
        const std::size_t i = static_cast<std::size_t>(index);
        return ItemT{entities_[i], index, slots_.data() + i * width_};
    }

    // Pool slot of each included component, width_ per member, parallel to entities_; 0 (the
    // pools' scratch slot) once the entity lost that component during the current iteration.
    std::vector<int> slots_;

private:
    friend class World;
    friend class PoolBase;

    struct Pending {
        int entity;
        bool enter;  // true: the entity now matches; false: it no longer does
    };

    bool Matches(int entity) const;
    // Called by the world after a related component changed: applies now, or queues while locked.
    void Sync(int entity, bool matches) {
        if (locks_ > 0) {
            pending_.push_back({entity, matches});
        } else {
            Apply(entity, matches);
        }
    }
    // Called by a pool whose slot for `entity` changed.
    void SetCachedSlot(int entity, int position, int slot) {
        const int index = sparse_[static_cast<std::size_t>(entity)];
        if (index >= 0)
            slots_[static_cast<std::size_t>(index) * width_ + static_cast<std::size_t>(position)] = slot;
    }
    void Apply(int entity, bool matches) {
        const int index = sparse_[static_cast<std::size_t>(entity)];
        if (matches == (index >= 0)) return;
        if (matches) {
            Enter(entity);
        } else {
            Leave(entity, static_cast<std::size_t>(index));
        }
    }
    void Enter(int entity);
    void Leave(int entity, std::size_t index) {
        const std::size_t last = entities_.size() - 1;
        const int moved = entities_[last];
        entities_[index] = moved;
        int* slots = slots_.data();
        for (std::size_t k = 0; k < width_; ++k) slots[index * width_ + k] = slots[last * width_ + k];
        sparse_[static_cast<std::size_t>(moved)] = static_cast<int>(index);
        sparse_[static_cast<std::size_t>(entity)] = -1;
        entities_.pop_back();
        for (std::size_t k = 0; k < width_; ++k) slots_.pop_back();
    }
    void Unlock();
    void ResizeSparse(int size) { sparse_.resize(static_cast<std::size_t>(size), -1); }
    void Reserve(int entities);

    World* world_;
    std::vector<PoolBase*> include_;
    std::vector<PoolBase*> exclude_;
    std::size_t width_;          // include_.size()
    std::vector<int> entities_;  // dense members
    std::vector<int> sparse_;    // entity id -> index in entities_, -1 when absent
    std::vector<Pending> pending_;
    int locks_ = 0;  // running iterations
};

}  // namespace engine::ecs
