#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/ecs/EntityHandle.h"
#include "engine/ecs/FilterBase.h"
#include "engine/ecs/Pool.h"
#include "engine/ecs/WorldConfig.h"
#include "engine/ecs/WorldRef.h"
#include "engine/ecs/detail/TypeIndex.h"
#include "engine/ecs/detail/TypeName.h"

namespace engine::ecs {

// Entities, their components (one pool per type) and the filters over them. See Ecs.h for the
// whole picture. Single-threaded: use a world from one thread only.
class World {
public:
    explicit World(const WorldConfig& config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- World lifetime --------------------------------------------------------------------------
    bool IsAlive() const { return _alive; }
    // Destroys every entity and detaches the world from all handles, which then report dead. Later
    // mutations are rejected. Also done by the destructor.
    void Destroy();
    WorldRef Ref() const { return _ref; }
    const WorldConfig& Config() const { return _config; }

    // --- Entities --------------------------------------------------------------------------------
    // A new entity with no components (-1 on a destroyed world). Freed slots are reused last freed
    // first. An entity that never gets a component stays alive until destroyed.
    int NewEntity();
    // Removes every component, frees the slot and advances its generation (65535 wraps to 1).
    void DestroyEntity(int entity);
    bool IsEntityAlive(int entity) const {
        return static_cast<unsigned>(entity) < _entities.size() &&
               _entities[static_cast<std::size_t>(entity)].alive;
    }
    // Current generation of the slot (also of a freed slot: the one its next entity will get);
    // 0 when out of range.
    std::uint16_t Generation(int entity) const;
    int ComponentCount(int entity) const;
    // Entities alive now.
    int EntityCount() const { return _aliveCount; }
    // A handle for storing; a dead handle for a dead entity.
    EntityHandle Pack(int entity) const;

    // --- Components ------------------------------------------------------------------------------
    // The entity's T, added fresh when missing (get-or-add).
    template <class T>
    T& Get(int entity) {
        return GetPool<T>().Get(entity);
    }
    template <class T>
    bool Has(int entity) const {
        const PoolBase* pool = FindPool(detail::ComponentIndex<T>());
        return pool && pool->Has(entity);
    }
    // Removes the entity's T (no-op when absent); removing the last component destroys the entity.
    template <class T>
    void Del(int entity) {
        GetPool<T>().Del(entity);
    }
    // Removes T from every entity that has it (the one-frame removal step).
    template <class T>
    void RemoveAll() {
        Pool<T>& pool = GetPool<T>();
        while (pool.Count() > 0) pool.Del(pool.EntityAt(pool.Count() - 1));
    }

    template <class T>
    [[gnu::always_inline]] Pool<T>& GetPool() {
        const std::size_t index = static_cast<std::size_t>(detail::ComponentIndex<T>());
        if (index < _pools.size() && _pools[index]) [[likely]]
            return static_cast<Pool<T>&>(*_pools[index]);
        return CreatePool<T>();
    }

    // --- Introspection (debug tools) -------------------------------------------------------------
    // Every component pool created so far, in type-index order; an entity has a component of a
    // pool's type when pool->Has(entity). Entity ids run below EntitySlots().
    std::vector<const PoolBase*> Pools() const {
        std::vector<const PoolBase*> out;
        for (const auto& pool : _pools)
            if (pool) out.push_back(pool.get());
        return out;
    }
    int EntitySlots() const { return static_cast<int>(_entities.size()); }

    // --- Filters ---------------------------------------------------------------------------------
    // The world's filter of that type (Filter<Inc<...>, Exc<...>>), created and filled on first use.
    template <class F>
    F& GetFilter() {
        static_assert(std::is_base_of_v<FilterBase, F>, "GetFilter takes a Filter<Inc<...>, Exc<...>>");
        const int index = detail::FilterIndex<F>();
        if (static_cast<std::size_t>(index) < _filters.size() && _filters[static_cast<std::size_t>(index)]) {
            return static_cast<F&>(*_filters[static_cast<std::size_t>(index)]);
        }
        auto filter = std::make_unique<F>(*this);
        F& result = *filter;
        AddFilter(index, std::move(filter));
        return result;
    }

private:
    friend class PoolBase;
    template <class>
    friend class Pool;

    struct EntityData {
        std::vector<int> components;  // component type indices, unordered
        std::uint16_t generation = 1;
        bool alive = false;
    };

    template <class T>
    [[gnu::noinline]] Pool<T>& CreatePool() {
        const int index = detail::ComponentIndex<T>();
        auto pool = std::make_unique<Pool<T>>(*this, index, detail::TypeName<T>(), _config.poolDenseSize,
                                              _entityCapacity);
        Pool<T>& result = *pool;
        AddPool(index, std::move(pool));
        return result;
    }

    const PoolBase* FindPool(int index) const {
        return static_cast<std::size_t>(index) < _pools.size() ? _pools[static_cast<std::size_t>(index)].get()
                                                               : nullptr;
    }
    void AddPool(int index, std::unique_ptr<PoolBase> pool);
    void AddFilter(int index, std::unique_ptr<FilterBase> filter);
    void GrowEntities();
    void MakeSpareComponents(int count);
    void FreeSlot(int entity);

    // Validates a mutation of `entity`; false when it must be skipped.
    bool CanMutate(int entity) const { return _alive && IsEntityAlive(entity); }
    // Reports a rejected mutation (debug checks on).
    [[gnu::noinline]] void ReportRejected(int entity, const char* operation,
                                          const std::string& typeName) const;
    [[gnu::always_inline]] void OnAdded(int entity, int typeIndex) {
        _entities[static_cast<std::size_t>(entity)].components.push_back(typeIndex);
        if (!_includeFilters[static_cast<std::size_t>(typeIndex)].empty() ||
            !_excludeFilters[static_cast<std::size_t>(typeIndex)].empty()) {
            SyncFiltersAfterAdd(entity, typeIndex);
        }
    }
    [[gnu::always_inline]] void OnRemoved(int entity, int typeIndex) {
        std::vector<int>& components = _entities[static_cast<std::size_t>(entity)].components;
        for (int& type : components) {
            if (type == typeIndex) {
                type = components.back();
                break;
            }
        }
        components.pop_back();
        if (!_includeFilters[static_cast<std::size_t>(typeIndex)].empty() ||
            !_excludeFilters[static_cast<std::size_t>(typeIndex)].empty()) {
            SyncFiltersAfterRemove(entity, typeIndex);
        }
        if (components.empty()) FreeSlot(entity);
    }
    void SyncFiltersAfterAdd(int entity, int typeIndex);
    void SyncFiltersAfterRemove(int entity, int typeIndex);

    WorldConfig _config;
    WorldRef _ref;
    bool _alive = true;
    int _aliveCount = 0;
    int _entityCapacity;

    std::vector<EntityData> _entities;
    std::vector<int> _freeSlots;  // stack: last freed is reused first
    // Component lists made ahead for the slots not used yet, so that a battle reaching a new
    // number of live entities allocates nothing (the lists are made when capacity grows).
    std::vector<std::vector<int>> _spareComponents;
    std::vector<std::unique_ptr<PoolBase>> _pools;      // by component type index
    std::vector<std::unique_ptr<FilterBase>> _filters;  // by filter type index
    std::vector<FilterBase*> _allFilters;
    // Filters to update when a component type changes, by component type index.
    std::vector<std::vector<FilterBase*>> _includeFilters;
    std::vector<std::vector<FilterBase*>> _excludeFilters;
};

inline void World::SyncFiltersAfterAdd(int entity, int typeIndex) {
    for (FilterBase* f : _includeFilters[static_cast<std::size_t>(typeIndex)])
        f->Sync(entity, f->Matches(entity));
    for (FilterBase* f : _excludeFilters[static_cast<std::size_t>(typeIndex)]) f->Sync(entity, false);
}

inline void World::SyncFiltersAfterRemove(int entity, int typeIndex) {
    for (FilterBase* f : _includeFilters[static_cast<std::size_t>(typeIndex)]) f->Sync(entity, false);
    for (FilterBase* f : _excludeFilters[static_cast<std::size_t>(typeIndex)])
        f->Sync(entity, f->Matches(entity));
}

// Pool members that need the world's bookkeeping.
template <class T>
T& Pool<T>::Add(int entity) {
    if (!_world->CanMutate(entity)) [[unlikely]] {
        _world->ReportRejected(entity, "World::Get", TypeName());
        return Scratch();
    }
    const int slot = Insert(entity);
    if constexpr (!kIsTag<T>) {
        if (static_cast<std::size_t>(slot) == _items.size()) {
            _items.emplace_back();
            if constexpr (HasAutoReset<T>) _items.back().AutoReset(_items.back());
        }
    }
    _world->OnAdded(entity, _typeIndex);
    return AtSlot(slot);
}

template <class T>
void Pool<T>::Del(int entity) {
    if (!Has(entity)) {
        // Deleting an absent component is fine; deleting from a dead entity is a stale id.
        if (!_world->CanMutate(entity)) _world->ReportRejected(entity, "World::Del", TypeName());
        return;
    }
    RemoveSlot(entity);
    _world->OnRemoved(entity, _typeIndex);
}

}  // namespace engine::ecs
