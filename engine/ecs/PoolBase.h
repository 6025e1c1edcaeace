#pragma once

#include <string>
#include <vector>

namespace engine::ecs {

class World;

// The type-independent half of a component pool: a sparse set mapping entity id -> dense slot.
// `sparse_` is as long as the world's entity capacity (the world resizes it), so membership is one
// bounds check and one load. Dense slots are kept packed by moving the last one into a hole.
class PoolBase {
public:
    virtual ~PoolBase() = default;
    PoolBase(const PoolBase&) = delete;
    PoolBase& operator=(const PoolBase&) = delete;

    bool Has(int entity) const {
        return static_cast<unsigned>(entity) < sparse_.size() && sparse_[entity] >= 0;
    }
    // Removes the entity's component (no-op when it has none). If it was the entity's last
    // component the entity is destroyed.
    void Del(int entity);

    int Count() const { return static_cast<int>(dense_.size()); }
    // Entity owning dense slot `index` (0 <= index < Count()); order changes as components leave.
    int EntityAt(int index) const { return dense_[index]; }
    World& GetWorld() const { return *world_; }
    const std::string& TypeName() const { return typeName_; }

protected:
    PoolBase(World& world, int typeIndex, std::string typeName, int denseCapacity, int sparseSize);

    // Validates an add; false (after a debug report) when the world or entity is dead.
    bool BeginAdd(int entity);
    // Claims the next dense slot for the entity and returns its index.
    int Insert(int entity) {
        int index = static_cast<int>(dense_.size());
        dense_.push_back(entity);
        sparse_[entity] = index;
        return index;
    }
    // Tells the world, which updates the entity's component list and the filters.
    void EndAdd(int entity);

    // Moves the data of dense slot `last` into `index` (when they differ) and resets slot `last`.
    virtual void MoveDataAndReset(int index, int last) = 0;

    std::vector<int> sparse_;  // entity id -> dense index, -1 when absent
    std::vector<int> dense_;   // dense index -> entity id

private:
    friend class World;
    // Storage-only removal; the world does the bookkeeping.
    void RemoveSlot(int entity);
    void ResizeSparse(int size) { sparse_.resize(static_cast<std::size_t>(size), -1); }

    World* world_;
    int typeIndex_;
    std::string typeName_;
};

}  // namespace engine::ecs
