// The engine's random generator: one seedable engine (--seed) shared by all game code, so a run
// with the same seed and input replays exactly.
//
// Decisions: xoshiro128** (small state, fast, good statistics) with its state filled from the seed
// by splitmix64, so nearby seeds give unrelated sequences. Until Seed is called the generator
// seeds itself once from the clock; SeedUsed() tells which seed that was so a run can be replayed.
// Integer ranges are unbiased (rejection of the partial last bucket); floats carry 24 random bits.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    static void Seed(uint32_t seed);
    static uint32_t SeedUsed();                                  // the seed of the current sequence
    static uint32_t NextUInt();                                  // 32 raw bits
    static int Range(int minInclusive, int maxExclusive);        // min..max-1; returns min when max <= min
    static float Range(float minInclusive, float maxInclusive);  // inclusive at both ends
    static float Value();                                        // [0, 1)
    static Vector2 InsideUnitCircle();                           // uniform over the disc of radius 1
    static Vector3 InsideUnitSphere();                           // uniform over the ball of radius 1
};

}  // namespace engine
