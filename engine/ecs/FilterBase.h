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

    int Count() const { return static_cast<int>(_entities.size()); }
    bool IsEmpty() const { return _entities.empty(); }
    // Entity at `index` (0 <= index < Count()).
    int Entity(int index) const { return _entities[static_cast<std::size_t>(index)]; }
    bool Contains(int entity) const {
        return static_cast<unsigned>(entity) < _sparse.size() &&
               _sparse[static_cast<std::size_t>(entity)] >= 0;
    }
    World& GetWorld() const { return *_world; }

    // Holds the filter still for an index loop: `auto lock = filter.Lock(); for (int i = 0, n =
    // filter.Count(); i < n; ++i) ...`. Range-for takes the lock itself.
    class [[nodiscard]] LockGuard {
    public:
        explicit LockGuard(FilterBase& filter) : _filter(&filter) { ++_filter->_locks; }
        ~LockGuard() { _filter->Unlock(); }
        LockGuard(const LockGuard&) = delete;
        LockGuard& operator=(const LockGuard&) = delete;

    private:
        FilterBase* _filter;
    };
    LockGuard Lock() { return LockGuard(*this); }

    // Range-for support: `for (int e : filter)`. The begin iterator owns the lock; copies do not.
    // Filter<...> iterates with its own item type (see Filter.h).
    template <class ItemT>
    class BasicIterator {
    public:
        BasicIterator(FilterBase* filter, int index, bool ownsLock)
            : _filter(filter), _index(index), _ownsLock(ownsLock) {
            if (_ownsLock) ++_filter->_locks;
        }
        BasicIterator(const BasicIterator& other)
            : _filter(other._filter), _index(other._index), _ownsLock(false) {}
        BasicIterator& operator=(const BasicIterator&) = delete;
        ~BasicIterator() {
            if (_ownsLock) _filter->Unlock();
        }
        ItemT operator*() const { return _filter->MakeItem<ItemT>(_index); }
        BasicIterator& operator++() {
            ++_index;
            return *this;
        }
        bool operator!=(const BasicIterator& other) const { return _index != other._index; }
        bool operator==(const BasicIterator& other) const { return _index == other._index; }

    private:
        FilterBase* _filter;
        int _index;
        bool _ownsLock;
    };
    using Iterator = BasicIterator<FilterItem>;
    Iterator begin() { return Iterator(this, 0, true); }
    Iterator end() { return Iterator(this, Count(), false); }

protected:
    FilterBase(World& world, std::vector<PoolBase*> include, std::vector<PoolBase*> exclude);

    template <class ItemT>
    ItemT MakeItem(int index) const {
        const std::size_t i = static_cast<std::size_t>(index);
        return ItemT{_entities[i], index, _slots.data() + i * _width};
    }

    // Pool slot of each included component, _width per member, parallel to _entities; 0 (the
    // pools' scratch slot) once the entity lost that component during the current iteration.
    std::vector<int> _slots;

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
        if (_locks > 0) {
            _pending.push_back({entity, matches});
        } else {
            Apply(entity, matches);
        }
    }
    // Called by a pool whose slot for `entity` changed.
    void SetCachedSlot(int entity, int position, int slot) {
        const int index = _sparse[static_cast<std::size_t>(entity)];
        if (index >= 0)
            _slots[static_cast<std::size_t>(index) * _width + static_cast<std::size_t>(position)] = slot;
    }
    void Apply(int entity, bool matches) {
        const int index = _sparse[static_cast<std::size_t>(entity)];
        if (matches == (index >= 0)) return;
        if (matches) {
            Enter(entity);
        } else {
            Leave(entity, static_cast<std::size_t>(index));
        }
    }
    void Enter(int entity);
    void Leave(int entity, std::size_t index) {
        const std::size_t last = _entities.size() - 1;
        const int moved = _entities[last];
        _entities[index] = moved;
        int* slots = _slots.data();
        for (std::size_t k = 0; k < _width; ++k) slots[index * _width + k] = slots[last * _width + k];
        _sparse[static_cast<std::size_t>(moved)] = static_cast<int>(index);
        _sparse[static_cast<std::size_t>(entity)] = -1;
        _entities.pop_back();
        for (std::size_t k = 0; k < _width; ++k) _slots.pop_back();
    }
    void Unlock();
    void ResizeSparse(int size) { _sparse.resize(static_cast<std::size_t>(size), -1); }
    void Reserve(int entities);

    World* _world;
    std::vector<PoolBase*> _include;
    std::vector<PoolBase*> _exclude;
    std::size_t _width;          // _include.size()
    std::vector<int> _entities;  // dense members
    std::vector<int> _sparse;    // entity id -> index in _entities, -1 when absent
    std::vector<Pending> _pending;
    int _locks = 0;  // running iterations
};

}  // namespace engine::ecs
