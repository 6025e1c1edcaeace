#pragma once

#include <vector>

namespace engine::ecs {

class PoolBase;
class World;

// The entities that have every included component type and none of the excluded ones, kept current
// by the world as components come and go. Entities sit in a dense array (iteration order: order of
// entry; a leaving entity's place is taken by the last one).
//
// While any iteration runs (range-for, or an explicit Lock()), entries and exits are queued and
// applied in order when the outermost iteration ends, so indices and the count stay fixed for the
// whole loop, nested and re-entrant loops included. An entity destroyed during the loop is still
// visited by the rest of it; check `world.IsEntityAlive(e)` where that matters.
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
        return static_cast<unsigned>(entity) < sparse_.size() && sparse_[entity] >= 0;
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
    class Iterator {
    public:
        Iterator(FilterBase* filter, int index, bool ownsLock)
            : filter_(filter), index_(index), ownsLock_(ownsLock) {
            if (ownsLock_) ++filter_->locks_;
        }
        Iterator(const Iterator& other) : filter_(other.filter_), index_(other.index_), ownsLock_(false) {}
        Iterator& operator=(const Iterator&) = delete;
        ~Iterator() {
            if (ownsLock_) filter_->Unlock();
        }
        int operator*() const { return filter_->entities_[static_cast<std::size_t>(index_)]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return index_ != other.index_; }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        FilterBase* filter_;
        int index_;
        bool ownsLock_;
    };
    Iterator begin() { return Iterator(this, 0, true); }
    Iterator end() { return Iterator(this, Count(), false); }

protected:
    FilterBase(World& world, std::vector<PoolBase*> include, std::vector<PoolBase*> exclude);

private:
    friend class World;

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
    void Apply(int entity, bool matches);
    void Unlock();
    void ResizeSparse(int size) { sparse_.resize(static_cast<std::size_t>(size), -1); }

    World* world_;
    std::vector<PoolBase*> include_;
    std::vector<PoolBase*> exclude_;
    std::vector<int> entities_;  // dense members
    std::vector<int> sparse_;    // entity id -> index in entities_, -1 when absent
    std::vector<Pending> pending_;
    int locks_ = 0;  // running iterations
};

}  // namespace engine::ecs
