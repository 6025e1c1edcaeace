// The engine's random generator: one seedable engine (--seed) shared by all game code, so a run
// with the same seed and input replays exactly.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    static void Seed(uint32_t seed);
    static int Range(int minInclusive, int maxExclusive);      // min..max-1; returns min when max <= min
    static float Range(float minInclusive, float maxInclusive); // inclusive at both ends
    static float Value();                                       // [0, 1)
    static Vector2 InsideUnitCircle();                          // uniform over the disc of radius 1
    static Vector3 InsideUnitSphere();                          // uniform over the ball of radius 1
};

}  // namespace engine
