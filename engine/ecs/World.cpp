/*
 * Keeps entity ids, their component lists, the pools and the filters of a world in step, and lets
 * handles find the world through a process-wide table. Each entity lists the type indices it
 * holds; destroying it walks that list, emptying pool slots and syncing filters before the id is
 * recycled. Pools and filters index their sparse arrays by entity id, so those arrays are
 * lengthened whenever the entity capacity grows.
 */
#include "engine/ecs/World.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/ecs/detail/Report.h"

namespace engine::ecs {

namespace {

// Process-wide table of live worlds. Handles name a world by (slot, serial) rather than by pointer,
// so a handle that outlives its world resolves to nothing instead of to freed memory.
struct WorldTable {
    std::vector<World*> worlds;
    // Bumped when a world takes the slot and again when it is destroyed: the first world in a slot
    // runs under 1 and leaves 2, the next runs under 3, so a reference holding 1 no longer
    // matches.
    std::vector<std::uint32_t> serials;
    std::vector<std::uint16_t> freeSlots;
};

WorldTable& Table() {
    // Built on first use, so a world constructed during static initialisation still finds a ready
    // table.
    static WorldTable table;
    return table;
}

}  // namespace

World* WorldRef::Get() const {
    const WorldTable& table = Table();
    if (_slot >= table.worlds.size() || table.serials[_slot] != _serial) return nullptr;
    return table.worlds[_slot];
}

// The capacity is at least 1 because growth doubles it, and doubling 0 would never make room.
World::World(const WorldConfig& config) : _config(config), _entityCapacity(std::max(1, config.entities)) {
    WorldTable& table = Table();
    std::uint16_t slot;
    if (!table.freeSlots.empty()) {
        slot = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        // Slots are 16 bits wide: size 65535 still yields the last slot, 65535, while size 65536
        // would wrap to slot 0.
        if (table.worlds.size() > std::numeric_limits<std::uint16_t>::max()) {
            throw std::length_error("ecs: more than 65536 worlds alive at once");
        }
        slot = static_cast<std::uint16_t>(table.worlds.size());
        table.worlds.push_back(nullptr);
        table.serials.push_back(0);
    }
    // Serial 0 is never live, so a default WorldRef resolves to nothing.
    if (++table.serials[slot] == 0) table.serials[slot] = 1;
    table.worlds[slot] = this;
    _ref = WorldRef(slot, table.serials[slot]);

    _entities.reserve(static_cast<std::size_t>(_entityCapacity));
    MakeSpareComponents(_entityCapacity);
    _freeSlots.reserve(static_cast<std::size_t>(std::max(0, config.recycledEntities)));
    _pools.reserve(static_cast<std::size_t>(std::max(0, config.pools)));
    _includeFilters.reserve(static_cast<std::size_t>(std::max(0, config.pools)));
    _excludeFilters.reserve(static_cast<std::size_t>(std::max(0, config.pools)));
    _filters.reserve(static_cast<std::size_t>(std::max(0, config.filters)));
    _allFilters.reserve(static_cast<std::size_t>(std::max(0, config.filters)));
}

World::~World() {
    Destroy();
}

void World::Destroy() {
    if (!_alive) return;
    // Entities go while the world is still in the table, so component resets and filter updates
    // happen before its handles stop resolving.
    for (int e = 0; e < static_cast<int>(_entities.size()); ++e) {
        if (_entities[static_cast<std::size_t>(e)].alive) DestroyEntity(e);
    }
    _alive = false;
    WorldTable& table = Table();
    table.worlds[_ref._slot] = nullptr;
    ++table.serials[_ref._slot];  // every handle and WorldRef of this world now resolves to nothing
    table.freeSlots.push_back(_ref._slot);
}

int World::NewEntity() {
    if (!_alive) {
        detail::ReportMisuse("World::NewEntity rejected: the world has been destroyed");
        // As unsigned, -1 is larger than any entity id, so the range checks in pools and filters
        // treat it as absent.
        return -1;
    }
    int entity;
    if (!_freeSlots.empty()) {
        // The most recently freed id is reused first. Its component list is already empty but
        // keeps its buffer, and its generation was advanced when it was freed.
        entity = _freeSlots.back();
        _freeSlots.pop_back();
    } else {
        // Growth has to come before the new id is handed out, since pools and filters write
        // _sparse at that id without a bounds check.
        if (static_cast<int>(_entities.size()) == _entityCapacity) GrowEntities();
        entity = static_cast<int>(_entities.size());
        _entities.emplace_back();
        if (!_spareComponents.empty()) {
            _entities.back().components = std::move(_spareComponents.back());
            _spareComponents.pop_back();
        } else {
            _entities.back().components.reserve(
                static_cast<std::size_t>(std::max(1, _config.entityComponentsSize)));
        }
    }
    _entities[static_cast<std::size_t>(entity)].alive = true;
    ++_aliveCount;
    return entity;
}

void World::DestroyEntity(int entity) {
    if (!CanMutate(entity)) {
        ReportRejected(entity, "World::DestroyEntity", "");
        return;
    }
    std::vector<int>& components = _entities[static_cast<std::size_t>(entity)].components;
    // The pool slot is cleared before the filters are synced, so Has already answers false for
    // this type when they are updated.
    while (!components.empty()) {
        const int type = components.back();
        components.pop_back();
        _pools[static_cast<std::size_t>(type)]->RemoveSlot(entity);
        SyncFiltersAfterRemove(entity, type);
    }
    FreeSlot(entity);
}

std::uint16_t World::Generation(int entity) const {
    if (static_cast<unsigned>(entity) >= _entities.size()) return 0;
    return _entities[static_cast<std::size_t>(entity)].generation;
}

int World::ComponentCount(int entity) const {
    if (!IsEntityAlive(entity)) return 0;
    return static_cast<int>(_entities[static_cast<std::size_t>(entity)].components.size());
}

EntityHandle World::Pack(int entity) const {
    // The generation is stored with the id, so a handle can be told apart from a later entity that
    // reuses the same id.
    if (!IsEntityAlive(entity)) return EntityHandle();
    return EntityHandle(entity, _entities[static_cast<std::size_t>(entity)].generation, _ref);
}

void World::AddPool(int index, std::unique_ptr<PoolBase> pool) {
    const std::size_t size = static_cast<std::size_t>(index) + 1;
    // The three arrays share the type index and grow together. Indices may arrive out of order:
    // adding index 5 first makes six entries, with 0 to 4 left null.
    if (_pools.size() < size) {
        _pools.resize(size);
        _includeFilters.resize(size);
        _excludeFilters.resize(size);
    }
    _pools[static_cast<std::size_t>(index)] = std::move(pool);
}

void World::AddFilter(int index, std::unique_ptr<FilterBase> filter) {
    FilterBase* f = filter.get();
    if (_filters.size() <= static_cast<std::size_t>(index))
        _filters.resize(static_cast<std::size_t>(index) + 1);
    _filters[static_cast<std::size_t>(index)] = std::move(filter);
    // _filters can have null gaps because it is indexed, whereas this list holds just the filters
    // that exist, so growth can walk it without checks.
    _allFilters.push_back(f);
    for (std::size_t k = 0; k < f->_include.size(); ++k) {
        PoolBase* pool = f->_include[k];
        _includeFilters[static_cast<std::size_t>(pool->_typeIndex)].push_back(f);
        // k is the type's column in the filter's _slots. With two included types, the second has k
        // = 1, so the member at index 3 has that slot cached at 3 * 2 + 1 = 7.
        pool->_watchers.push_back({f, static_cast<int>(k)});
    }
    for (PoolBase* pool : f->_exclude)
        _excludeFilters[static_cast<std::size_t>(pool->_typeIndex)].push_back(f);

    // Must precede the scan below, because Apply reads _sparse at the entity id unchecked.
    f->ResizeSparse(_entityCapacity);
    f->Reserve(std::max(1, _config.filterEntitiesSize));
    // Every member has all included types, so scanning the smallest included pool finds them all.
    const PoolBase* smallest =
        *std::min_element(f->_include.begin(), f->_include.end(),
                          [](const PoolBase* a, const PoolBase* b) { return a->Count() < b->Count(); });
    for (int i = 0; i < smallest->Count(); ++i) {
        const int entity = smallest->EntityAt(i);
        if (f->Matches(entity)) f->Apply(entity, true);
    }
}

void World::MakeSpareComponents(int count) {
    _spareComponents.reserve(_spareComponents.size() + static_cast<std::size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        _spareComponents.emplace_back();
        _spareComponents.back().reserve(static_cast<std::size_t>(std::max(1, _config.entityComponentsSize)));
    }
}

void World::GrowEntities() {
    // Runs before the doubling, so it makes one spare list for each id about to be added: going
    // from 64 to 128 makes 64.
    MakeSpareComponents(_entityCapacity);
    _entityCapacity *= 2;
    _entities.reserve(static_cast<std::size_t>(_entityCapacity));
    for (auto& pool : _pools) {
        // Existing slots are kept and the new ids read as 0, absent. Filters do the same below
        // with -1.
        if (pool) pool->ResizeSparse(_entityCapacity);
    }
    for (FilterBase* filter : _allFilters) filter->ResizeSparse(_entityCapacity);
}

// Expects the component list to be empty already. The generation advances here rather than on
// reuse, so handles go stale as soon as the entity dies.
void World::FreeSlot(int entity) {
    EntityData& data = _entities[static_cast<std::size_t>(entity)];
    data.alive = false;
    // Generation 0 is reserved for "never valid", so the counter wraps from 65535 to 1.
    data.generation = data.generation == std::numeric_limits<std::uint16_t>::max()
                          ? std::uint16_t{1}
                          : static_cast<std::uint16_t>(data.generation + 1);
    _freeSlots.push_back(entity);
    --_aliveCount;
}

void World::ReportRejected([[maybe_unused]] int entity, [[maybe_unused]] const char* operation,
                           [[maybe_unused]] const std::string& typeName) const {
    if constexpr (kDebugChecks) {
        std::string message = std::string(operation);
        if (!typeName.empty()) message += "<" + typeName + ">";
        message += " rejected: ";
        // Causes are tested from the widest down: a destroyed world has no living entities, so the
        // later messages would hide the real reason.
        if (!_alive) {
            message += "the world has been destroyed";
        } else if (static_cast<unsigned>(entity) >= _entities.size()) {
            message += "entity " + std::to_string(entity) + " is out of range (" +
                       std::to_string(_entities.size()) + " slots)";
        } else {
            message += "entity " + std::to_string(entity) + " is not alive";
        }
        detail::ReportMisuse(message);
    }
}

}  // namespace engine::ecs
