/*
 * Deletion and growth for a linear-probing table, whose power-of-two size lets a mask wrap
 * indices.
 */
#include "engine/physics/PairTable.h"

#include <utility>

namespace engine::physics {

bool PairTable::EraseAt(size_t i) {
    const size_t mask = slots.size() - 1;
    slots[i].used = false;
    --count;
    bool moved = false;
    size_t hole = i;
    // With 256 slots, hole 254 and j 1, an entry with home 255 stays, while one with home 254
    // moves into the hole.
    for (size_t j = (i + 1) & mask; slots[j].used; j = (j + 1) & mask) {
        const size_t home = Home(slots[j].key);
        // Entry j may fill the hole when its home is not cyclically within (hole, j].
        const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (between) continue;
        slots[hole] = slots[j];
        slots[j].used = false;
        if (hole == i) moved = true;
        hole = j;
    }
    return moved;
}

void PairTable::Grow() {
    std::vector<PairEntry> old = std::move(slots);
    slots.assign(old.size() * 2, PairEntry{});
    count = 0;
    // Homes depend on the table size, so entries are inserted afresh, which also recounts them.
    for (const PairEntry& e : old)
        if (e.used) FindOrInsert(e.key) = e;
}

}  // namespace engine::physics
