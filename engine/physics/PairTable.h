// The contact pair table of PhysicsWorld: one entry per shape pair that is in contact (active) or
// was seen this step, in an open-addressing table so that a step touches each pair once, with no
// sorting and, once the table has grown to the scene, no allocation. Private to the physics world.
#pragma once

#include <LinearMath/btScalar.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::physics {

struct PairKey {
    uint64_t lo = 0, hi = 0;  // shape id values, lo < hi
    friend bool operator==(const PairKey&, const PairKey&) = default;
    friend auto operator<=>(const PairKey&, const PairKey&) = default;
};

struct PairEntry {
    PairKey key;
    uint32_t seen = 0;  // step stamp of the last observation
    bool used = false;
    bool active = false;  // entered and not yet left
    bool trigger = false;
    bool touching = false;  // this step: a point within the touch distance
    btScalar best = 0;      // this step: distance of the deepest touching point
    int manifold = -1;      // manifold holding that point (solid pairs)
    int point = -1;
    bool swapped = false;  // manifold body0 holds the pair's hi shape
};

struct PairTable {
    std::vector<PairEntry> slots = std::vector<PairEntry>(256);  // size is a power of two
    size_t count = 0;

    static uint64_t Mix(uint64_t x) {
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        x *= 0xc4ceb9fe1a85ec53ull;
        x ^= x >> 33;
        return x;
    }
    size_t Home(const PairKey& k) const {
        return size_t(Mix(k.lo * 0x9e3779b97f4a7c15ull ^ k.hi)) & (slots.size() - 1);
    }

    PairEntry& FindOrInsert(const PairKey& k) {
        if ((count + 1) * 2 > slots.size()) Grow();
        size_t i = Home(k);
        while (slots[i].used) {
            if (slots[i].key == k) return slots[i];
            i = (i + 1) & (slots.size() - 1);
        }
        slots[i] = PairEntry{};
        slots[i].used = true;
        slots[i].key = k;
        ++count;
        return slots[i];
    }
    // Backward-shift deletion keeps probe chains whole without tombstones. Returns true when an
    // entry from further on moved into slot i (so the caller looks at i again).
    bool EraseAt(size_t i);
    void Grow();
};

}  // namespace engine::physics
