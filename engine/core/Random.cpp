/*
 * Produces random integers, floats and points from one shared xoshiro generator. Each draw goes
 * through Next, which seeds the state from the clocks if Seed was not called before; after that
 * the seed alone determines the sequence.
 */
#include "engine/core/Random.h"

#include <chrono>

namespace engine {
namespace {

struct RandomState {
    uint32_t s[4] = {0, 0, 0, 0};
    uint32_t seed = 0;
    bool seeded = false;
};

RandomState& State() {
    static RandomState state;
    return state;
}

// Advances x as well as returning a value, so repeated calls give different words even from seed
// 0.
uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void SeedState(RandomState& st, uint32_t seed) {
    uint64_t x = seed;
    const uint64_t a = SplitMix64(x);
    const uint64_t b = SplitMix64(x);
    st.s[0] = static_cast<uint32_t>(a);
    st.s[1] = static_cast<uint32_t>(a >> 32);
    st.s[2] = static_cast<uint32_t>(b);
    st.s[3] = static_cast<uint32_t>(b >> 32);
    // xoshiro never leaves the all-zero state; splitmix output makes it practically impossible.
    if ((st.s[0] | st.s[1] | st.s[2] | st.s[3]) == 0) st.s[0] = 1;
    st.seed = seed;
    st.seeded = true;
}

RandomState& Seeded() {
    RandomState& st = State();
    if (!st.seeded) {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count() ^
                           std::chrono::system_clock::now().time_since_epoch().count();
        // Folds the upper half of the ticks into the lower, so both affect the 32-bit seed.
        SeedState(st, static_cast<uint32_t>(ticks ^ (ticks >> 32)));
    }
    return st;
}

uint32_t Rotl(uint32_t x, int k) {
    // k must lie between 1 and 31; a shift by 32 would be undefined.
    return (x << k) | (x >> (32 - k));
}

uint32_t Next() {
    uint32_t* s = Seeded().s;
    const uint32_t result = Rotl(s[1] * 5, 7) * 9;
    // Taken before s[1] changes; the order of the steps below is part of the algorithm.
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

}  // namespace

void Random::Seed(uint32_t seed) {
    SeedState(State(), seed);
}
uint32_t Random::SeedUsed() {
    // Seeds the generator if nothing has yet, so the returned value can be passed to Seed to
    // repeat the run.
    return Seeded().seed;
}
uint32_t Random::NextUInt() {
    return Next();
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range draws nothing, so the sequence does not advance.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The span of two ints fits in 32 unsigned bits (at most 2^32 - 1).
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Values above `limit` fall in the short last bucket and would favour small results.
    const uint32_t limit = UINT32_MAX - (UINT32_MAX % span + 1) % span;
    // For a span of 10 the limit is 4294967289, which leaves 4294967290 accepted values, a
    // multiple of 10; the six above are drawn again.
    uint32_t r = Next();
    while (r > limit) r = Next();
    return static_cast<int>(static_cast<int64_t>(minInclusive) + r % span);
}

float Random::Range(float minInclusive, float maxInclusive) {
    // 24 bits over [0, 2^24 - 1] so both ends are reachable.
    const float u = static_cast<float>(Next() >> 8) / 16777215.0f;
    const float v = minInclusive + (maxInclusive - minInclusive) * u;
    // Rounding of the product may step just outside the interval for wide ranges.
    return minInclusive <= maxInclusive ? std::clamp(v, minInclusive, maxInclusive)
                                        : std::clamp(v, maxInclusive, minInclusive);
}

float Random::Value() {
    // 24 bits fit a float exactly, and the largest result is 16777215/16777216, so 1 is never
    // returned.
    return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f);
}

Vector2 Random::InsideUnitCircle() {
    // Points in the square but outside the circle are drawn again, which keeps the spread even.
    // About 79% pass, so the number of draws per call varies.
    for (;;) {
        const Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector3 Random::InsideUnitSphere() {
    // Same method in a cube, where about 52% of the points pass.
    for (;;) {
        const Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace engine
