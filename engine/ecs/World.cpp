/*
 * Manages the entities of one world and keeps its component pools and filters registered and sized
 * to match. Entity ids are slot indices that get recycled, and a generation per slot tells
 * successive occupants apart; a process-wide table does the same for worlds with serials.
 * Destroying an entity strips its components through the pools and then the filters, one type at a
 * time, before the slot is freed. When ids run out, the capacity shared by the lookup arrays
 * doubles.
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
    std::vector<std::uint32_t> serials;
    std::vector<std::uint16_t> freeSlots;
};

// Built on first use, inside the first World constructor that runs, so the table also outlives
// worlds that have static storage.
WorldTable& Table() {
    static WorldTable table;
    return table;
}

}  // namespace

World* WorldRef::Get() const {
    const WorldTable& table = Table();
    // Example: a world in slot 0 has serial 1. Its Destroy bumps the serial to 2 and the next
    // world there gets 3, so a reference holding 1 matches neither.
    if (slot_ >= table.worlds.size() || table.serials[slot_] != serial_) return nullptr;
    return table.worlds[slot_];
}

World::World(const WorldConfig& config) : config_(config), entityCapacity_(std::max(1, config.entities)) {
    WorldTable& table = Table();
    std::uint16_t slot;
    if (!table.freeSlots.empty()) {
        slot = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        // A size of 65535 still passes and yields slot 65535, the highest index a uint16_t holds;
        // one more would wrap to 0.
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
    ref_ = WorldRef(slot, table.serials[slot]);

    entities_.reserve(static_cast<std::size_t>(entityCapacity_));
    MakeSpareComponents(entityCapacity_);
    freeSlots_.reserve(static_cast<std::size_t>(std::max(0, config.recycledEntities)));
    pools_.reserve(static_cast<std::size_t>(std::max(0, config.pools)));
    includeFilters_.reserve(static_cast<std::size_t>(std::max(0, config.pools)));
    excludeFilters_.reserve(static_cast<std::size_t>(std::max(0, config.pools)));
    filters_.reserve(static_cast<std::size_t>(std::max(0, config.filters)));
    allFilters_.reserve(static_cast<std::size_t>(std::max(0, config.filters)));
}

World::~World() {
    Destroy();
}

void World::Destroy() {
    // The destructor calls this again after an explicit Destroy. Returning here keeps the slot
    // from entering freeSlots twice, which would give it to two worlds.
    if (!alive_) return;
    for (int e = 0; e < static_cast<int>(entities_.size()); ++e) {
        if (entities_[static_cast<std::size_t>(e)].alive) DestroyEntity(e);
    }
    alive_ = false;
    WorldTable& table = Table();
    table.worlds[ref_.slot_] = nullptr;
    ++table.serials[ref_.slot_];  // every handle and WorldRef of this world now resolves to nothing
    table.freeSlots.push_back(ref_.slot_);
}

int World::NewEntity() {
    if (!alive_) {
        detail::ReportMisuse("World::NewEntity rejected: the world has been destroyed");
        return -1;
    }
    int entity;
    // The most recently freed slot is reused first. It keeps the generation FreeSlot gave it, and
    // its emptied component list keeps its buffer.
    if (!freeSlots_.empty()) {
        entity = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        if (static_cast<int>(entities_.size()) == entityCapacity_) GrowEntities();
        entity = static_cast<int>(entities_.size());
        entities_.emplace_back();
        if (!spareComponents_.empty()) {
            entities_.back().components = std::move(spareComponents_.back());
            spareComponents_.pop_back();
        } else {
            entities_.back().components.reserve(
                static_cast<std::size_t>(std::max(1, config_.entityComponentsSize)));
        }
    }
    entities_[static_cast<std::size_t>(entity)].alive = true;
    ++aliveCount_;
    return entity;
}

void World::DestroyEntity(int entity) {
    if (!CanMutate(entity)) {
        ReportRejected(entity, "World::DestroyEntity", "");
        return;
    }
    std::vector<int>& components = entities_[static_cast<std::size_t>(entity)].components;
    while (!components.empty()) {
        const int type = components.back();
        components.pop_back();
        // By the time the filters are synced, the pool already answers Has(entity) with false and
        // the cached slots for this type are 0.
        pools_[static_cast<std::size_t>(type)]->RemoveSlot(entity);
        SyncFiltersAfterRemove(entity, type);
    }
    FreeSlot(entity);
}

std::uint16_t World::Generation(int entity) const {
    // Only an id without a slot gives 0. A dead entity reports the generation that the slot's next
    // occupant will carry.
    if (static_cast<unsigned>(entity) >= entities_.size()) return 0;
    return entities_[static_cast<std::size_t>(entity)].generation;
}

int World::ComponentCount(int entity) const {
    if (!IsEntityAlive(entity)) return 0;
    return static_cast<int>(entities_[static_cast<std::size_t>(entity)].components.size());
}

EntityHandle World::Pack(int entity) const {
    if (!IsEntityAlive(entity)) return EntityHandle();
    return EntityHandle(entity, entities_[static_cast<std::size_t>(entity)].generation, ref_);
}

void World::AddPool(int index, std::unique_ptr<PoolBase> pool) {
    const std::size_t size = static_cast<std::size_t>(index) + 1;
    // The three tables are indexed by the same type index and must grow together. Skipped indices
    // stay null in pools_, which is why GrowEntities tests each pool.
    if (pools_.size() < size) {
        pools_.resize(size);
        includeFilters_.resize(size);
        excludeFilters_.resize(size);
    }
    pools_[static_cast<std::size_t>(index)] = std::move(pool);
}

void World::AddFilter(int index, std::unique_ptr<FilterBase> filter) {
    FilterBase* f = filter.get();
    if (filters_.size() <= static_cast<std::size_t>(index))
        filters_.resize(static_cast<std::size_t>(index) + 1);
    filters_[static_cast<std::size_t>(index)] = std::move(filter);
    allFilters_.push_back(f);
    // The included pools must already be registered, since their type indices are used unchecked
    // here. Position k is the column of slots_ that the pool writes through SetCachedSlot.
    for (std::size_t k = 0; k < f->include_.size(); ++k) {
        PoolBase* pool = f->include_[k];
        includeFilters_[static_cast<std::size_t>(pool->typeIndex_)].push_back(f);
        pool->watchers_.push_back({f, static_cast<int>(k)});
    }
    for (PoolBase* pool : f->exclude_)
        excludeFilters_[static_cast<std::size_t>(pool->typeIndex_)].push_back(f);

    // Has to precede the scan below, because Apply indexes sparse_ by entity id without a bounds
    // check.
    f->ResizeSparse(entityCapacity_);
    f->Reserve(std::max(1, config_.filterEntitiesSize));
    // Every member has all included types, so scanning the smallest included pool finds them all.
    const PoolBase* smallest =
        *std::min_element(f->include_.begin(), f->include_.end(),
                          [](const PoolBase* a, const PoolBase* b) { return a->Count() < b->Count(); });
    for (int i = 0; i < smallest->Count(); ++i) {
        const int entity = smallest->EntityAt(i);
        if (f->Matches(entity)) f->Apply(entity, true);
    }
}

void World::MakeSpareComponents(int count) {
    spareComponents_.reserve(spareComponents_.size() + static_cast<std::size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        spareComponents_.emplace_back();
        spareComponents_.back().reserve(static_cast<std::size_t>(std::max(1, config_.entityComponentsSize)));
    }
}

void World::GrowEntities() {
    // Runs before the doubling so that the count equals the number of new slots: growing from 512
    // to 1024 prepares 512 lists.
    MakeSpareComponents(entityCapacity_);
    entityCapacity_ *= 2;
    entities_.reserve(static_cast<std::size_t>(entityCapacity_));
    // Insert and Apply index these arrays unchecked, so they must cover the new capacity before an
    // id beyond the old one is handed out.
    for (auto& pool : pools_) {
        if (pool) pool->ResizeSparse(entityCapacity_);
    }
    for (FilterBase* filter : allFilters_) filter->ResizeSparse(entityCapacity_);
}

// Expects the component list to be empty already, because NewEntity hands the slot out again
// without clearing it.
void World::FreeSlot(int entity) {
    EntityData& data = entities_[static_cast<std::size_t>(entity)];
    data.alive = false;
    // Generation 0 is reserved for "never valid", so the counter wraps from 65535 to 1.
    data.generation = data.generation == std::numeric_limits<std::uint16_t>::max()
                          ? std::uint16_t{1}
                          : static_cast<std::uint16_t>(data.generation + 1);
    freeSlots_.push_back(entity);
    --aliveCount_;
}

void World::ReportRejected([[maybe_unused]] int entity, [[maybe_unused]] const char* operation,
                           [[maybe_unused]] const std::string& typeName) const {
    if constexpr (kDebugChecks) {
        std::string message = std::string(operation);
        if (!typeName.empty()) message += "<" + typeName + ">";
        message += " rejected: ";
        if (!alive_) {
            // The cast turns a negative id into a huge value, so -1, which NewEntity returns on
            // failure, is reported as out of range.
            message += "the world has been destroyed";
        } else if (static_cast<unsigned>(entity) >= entities_.size()) {
            message += "entity " + std::to_string(entity) + " is out of range (" +
                       std::to_string(entities_.size()) + " slots)";
        } else {
            message += "entity " + std::to_string(entity) + " is not alive";
        }
        detail::ReportMisuse(message);
    }
}

}  // namespace engine::ecs
