#pragma once

#include <string>
#include <vector>

#include "engine/ecs/FilterBase.h"

namespace engine::ecs {

class World;

// The type-independent half of a component pool: a sparse set. `_sparse` maps entity id -> slot
// (0: absent) and is as long as the world's entity capacity, so membership is one bounds check and
// one load. Slots 1..Count() are packed: a removal moves the last slot into the hole. Slot 0 is a
// scratch slot, which lets filters point a stale cached slot somewhere harmless.
class PoolBase {
public:
    virtual ~PoolBase() = default;
    PoolBase(const PoolBase&) = delete;
    PoolBase& operator=(const PoolBase&) = delete;

    bool Has(int entity) const {
        return static_cast<unsigned>(entity) < _sparse.size() &&
               _sparse[static_cast<std::size_t>(entity)] != 0;
    }
    int Count() const { return static_cast<int>(_dense.size()) - 1; }
    // Entity owning the index-th component (0 <= index < Count()); order changes as components leave.
    int EntityAt(int index) const { return _dense[static_cast<std::size_t>(index) + 1]; }
    World& GetWorld() const { return *_world; }
    const std::string& TypeName() const { return _typeName; }

protected:
    PoolBase(World& world, int typeIndex, std::string typeName, int denseCapacity, int sparseSize);

    // Claims the next slot for the entity and returns it.
    [[gnu::always_inline]] int Insert(int entity) {
        const int slot = static_cast<int>(_dense.size());
        _dense.push_back(entity);
        _sparse[static_cast<std::size_t>(entity)] = slot;
        for (const Watcher& w : _watchers) w.filter->SetCachedSlot(entity, w.position, slot);
        return slot;
    }
    // Storage-only removal: frees the entity's slot, moving the last slot's data into it.
    [[gnu::always_inline]] void RemoveSlot(int entity) {
        const int slot = _sparse[static_cast<std::size_t>(entity)];
        const int last = static_cast<int>(_dense.size()) - 1;
        MoveDataAndReset(slot, last);
        const int moved = _dense[static_cast<std::size_t>(last)];
        _dense[static_cast<std::size_t>(slot)] = moved;
        _sparse[static_cast<std::size_t>(moved)] = slot;
        _dense.pop_back();
        _sparse[static_cast<std::size_t>(entity)] = 0;
        for (const Watcher& w : _watchers) {
            w.filter->SetCachedSlot(moved, w.position, slot);
            w.filter->SetCachedSlot(entity, w.position, 0);
        }
    }

    // Moves the data of slot `last` into `slot` (when they differ) and resets slot `last`.
    virtual void MoveDataAndReset(int slot, int last) = 0;

    std::vector<int> _sparse;  // entity id -> slot, 0 when absent
    std::vector<int> _dense;   // slot -> entity id; _dense[0] is the unused scratch slot

    World* _world;
    int _typeIndex;

private:
    friend class World;
    friend class FilterBase;
    // A filter that includes this type, and the type's position in the filter's include list.
    struct Watcher {
        FilterBase* filter;
        int position;
    };

    void ResizeSparse(int size) { _sparse.resize(static_cast<std::size_t>(size), 0); }

    std::string _typeName;
    std::vector<Watcher> _watchers;
};

// Filter members on the add/remove path, inline here where PoolBase is complete.
inline bool FilterBase::Matches(int entity) const {
    for (const PoolBase* pool : _include) {
        if (!pool->Has(entity)) return false;
    }
    for (const PoolBase* pool : _exclude) {
        if (pool->Has(entity)) return false;
    }
    return true;
}

inline void FilterBase::Enter(int entity) {
    _sparse[static_cast<std::size_t>(entity)] = static_cast<int>(_entities.size());
    _entities.push_back(entity);
    for (const PoolBase* pool : _include) _slots.push_back(pool->_sparse[static_cast<std::size_t>(entity)]);
}

}  // namespace engine::ecs
