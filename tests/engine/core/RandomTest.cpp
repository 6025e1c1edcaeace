/*
 * Checks the static random generator for repeatable sequences, correct range ends and even
 * distribution. Each test seeds it first, because the state is shared and the statistical checks
 * must give the same result on every run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "engine/core/Random.h"

namespace engine {
namespace {

std::vector<uint32_t> Draw(uint32_t seed, int n) {
    Random::Seed(seed);
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::NextUInt());
    return out;
}

TEST(RandomTest, SameSeedReplaysTheSameSequence) {
    EXPECT_EQ(Draw(42, 16), Draw(42, 16));
    EXPECT_NE(Draw(42, 16), Draw(43, 16));
    Random::Seed(7);
    EXPECT_EQ(Random::SeedUsed(), 7u);
}

TEST(RandomTest, IntRangeExcludesMaxAndCoversEveryValue) {
    Random::Seed(1);
    std::vector<int> counts(3, 0);
    for (int i = 0; i < 3000; ++i) {
        const int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        ++counts[v];
    }
    // With 3000 draws over three values about 1000 each are expected. The standard deviation is
    // about 26, so a margin of 150 leaves ample room.
    for (int c : counts) EXPECT_NEAR(c, 1000, 150);

    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(Random::Range(-2, 2));
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1}));

    // An empty or reversed range returns its first argument instead of failing.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    for (int i = 0; i < 100; ++i) {
        const int v = Random::Range(INT_MIN, INT_MAX);  // the span does not fit in an int
        EXPECT_LT(v, INT_MAX);
    }
}

TEST(RandomTest, FloatRangeStaysInsideBothEndsAndValueBelowOne) {
    Random::Seed(2);
    for (int i = 0; i < 10000; ++i) {
        const float r = Random::Range(1.0f, 2.0f);
        ASSERT_GE(r, 1.0f);
        // The float range may return its upper end, unlike the int range and Value.
        ASSERT_LE(r, 2.0f);
        const float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        const float w = Random::Range(-1e30f, 1e30f);
        ASSERT_GE(w, -1e30f);
        ASSERT_LE(w, 1e30f);
    }
    EXPECT_EQ(Random::Range(3.0f, 3.0f), 3.0f);
}

// Bounds alone would pass a generator that bunches points at the centre (a random radius); the
// share of points in the inner half radius tells uniform (area or volume ratio) from that.
TEST(RandomTest, UnitCircleAndSphereAreFilledUniformly) {
    Random::Seed(3);
    constexpr int kN = 20000;
    int innerCircle = 0, innerSphere = 0;
    for (int i = 0; i < kN; ++i) {
        const Vector2 c = Random::InsideUnitCircle();
        const Vector3 s = Random::InsideUnitSphere();
        ASSERT_LE(glm::length(c), 1.0f);
        ASSERT_LE(glm::length(s), 1.0f);
        innerCircle += glm::length(c) < 0.5f;
        innerSphere += glm::length(s) < 0.5f;
    }
    // The expected shares are 0.5 squared and 0.5 cubed. A uniformly random radius would put half
    // of the points inside, far beyond the 0.02 margin.
    EXPECT_NEAR(innerCircle / double(kN), 0.25, 0.02);
    EXPECT_NEAR(innerSphere / double(kN), 0.125, 0.02);
}

}  // namespace
}  // namespace engine
