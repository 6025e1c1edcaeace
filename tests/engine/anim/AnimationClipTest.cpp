#include <gtest/gtest.h>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/detail/JsonReader.h"
#include "tests/engine/anim/AnimTestUtil.h"

using namespace engine;
using gstest::MakeClip;
using gstest::PitchDegrees;

namespace {

nlohmann::json ThreeKeys(bool loop, const char* interp) {
    // 0 deg at 0 s, 90 deg at 1 s, 30 deg at 2 s; length 3 s, so a loop wraps 30 -> 0 over [2, 3].
    return {{"length", 3},
            {"loop", loop},
            {"interpolation", interp},
            {"curves",
             {{{"path", "Bone"},
               {"rotation",
                {{{"time", 1}, {"euler", {90, 0, 0}}},
                 {{"time", 0}, {"euler", {0, 0, 0}}},  // out of order on purpose: keys get sorted
                 {{"time", 2}, {"euler", {30, 0, 0}}}}},
               {"position", {{{"time", 0}, {"value", {0, 1, 0}}}, {{"time", 2}, {"value", {0, 3, 0}}}}}}}}};
}

}  // namespace

TEST(AnimationClip, SamplesKeysAndSegments) {
    struct Case {
        const char* interp;
        bool loop;
        float time;
        float pitch;
    } cases[] = {
        {"linear", false, 0.5f, 45}, {"linear", false, 1.5f, 60},
        {"linear", false, 2.5f, 30},  // past the last key: held
        {"linear", true, 2.5f, 15},   // loop: last key runs into the first one a length later
        {"linear", true, 3.5f, 45},   // wrapped time
        {"linear", true, -0.5f, 15},  // negative time wraps too
        {"step", false, 1.9f, 90},   {"ease", false, 0.25f, 90 * 0.15625f},  // smoothstep(0.25)
        {"smooth", false, 1.0f, 90},  // a smooth curve still passes through its keys
        {"smooth", true, 2.0f, 30},
    };
    for (const auto& c : cases) {
        auto clip = MakeClip(ThreeKeys(c.loop, c.interp));
        ASSERT_TRUE(clip);
        const float t = clip->LocalTime(c.time);
        EXPECT_NEAR(PitchDegrees(clip->SampleRotation(clip->curves[0], t)), c.pitch, 0.05f)
            << c.interp << " loop=" << c.loop << " t=" << c.time;
    }
    auto clip = MakeClip(ThreeKeys(false, "linear"));
    EXPECT_NEAR(clip->SamplePosition(clip->curves[0], 1.0f).y, 2.0f, 1e-5f);
    // A loop whose last key (at its length) differs from the first keeps that key.
    auto swing = MakeClip(gstest::Swing(1, 0, 60, true));
    EXPECT_NEAR(PitchDegrees(swing->SampleRotation(swing->curves[0], 0.5f)), 30, 0.05f);
}

TEST(AnimationClip, SmoothCurveEasesAtTheEndsOfAClampedClip) {
    // Flat end tangents: just after the start the curve has moved less than a straight line would.
    auto smooth = MakeClip(gstest::Swing(1, 0, 90, false, "smooth"));
    const float early = PitchDegrees(smooth->SampleRotation(smooth->curves[0], 0.1f));
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 9.0f);
}

TEST(AnimationClip, EulerAndQuaternionKeysAgree) {
    const Quaternion q = math::Euler({10, 20, 30});
    auto clip =
        MakeClip({{"length", 1},
                  {"curves",
                   {{{"path", "A"}, {"rotation", {{{"time", 0}, {"euler", {10, 20, 30}}}}}},
                    {{"path", "B"}, {"rotation", {{{"time", 0}, {"quaternion", {q.x, q.y, q.z, q.w}}}}}}}}});
    const Quaternion a = clip->SampleRotation(clip->curves[0], 0.5f);
    const Quaternion b = clip->SampleRotation(clip->curves[1], 0.5f);
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f);
}

TEST(AnimationClip, EventsFireOncePerPassThroughTheirTime) {
    // One event at 0.25 s and one at the start (0) of a 1 s clip.
    auto make = [](bool loop) {
        return MakeClip(
            {{"length", 1},
             {"loop", loop},
             {"events",
              {{{"time", 0.25}, {"functionName", "Hit"}}, {{"time", 0}, {"functionName", "Begin"}}}}});
    };
    struct Case {
        bool loop;
        double from, to;
        bool includeFrom;
        int hits, begins;
    } cases[] = {
        {true, 0.0, 0.2, true, 0, 1},    // entering a state fires an event sitting at its start
        {true, 0.0, 0.2, false, 0, 0},   // ... but only on entry
        {true, 0.2, 0.25, false, 1, 0},  // landing exactly on the time counts
        {true, 0.25, 0.3, false, 0, 0},  // and is not counted again by the next step
        {true, 0.9, 1.3, false, 1, 1},   // across the loop wrap
        {true, 0.1, 3.6, false, 4, 3},   // a frame skip over several passes
        {true, 1.3, 0.9, false, 1, 1},   // playing backwards across the wrap
        {false, 0.9, 5.0, false, 0, 0},  // a clamped clip passes its times once
        {false, 0.0, 5.0, true, 1, 1},  {false, 1.0, 2.0, false, 0, 0},  // held at the end: nothing more
    };
    for (const auto& c : cases) {
        auto clip = make(c.loop);
        int hits = 0, begins = 0;
        clip->ForEachEventPassed(c.from, c.to, c.includeFrom, [&](const AnimationEvent& e) {
            (e.functionName == "Hit" ? hits : begins)++;
        });
        EXPECT_EQ(hits, c.hits) << "loop=" << c.loop << " " << c.from << " -> " << c.to;
        EXPECT_EQ(begins, c.begins) << "loop=" << c.loop << " " << c.from << " -> " << c.to;
    }
}

TEST(AnimationClip, EventsAreNeverLostOverManyUnevenSteps) {
    auto clip =
        MakeClip({{"length", 0.7}, {"loop", true}, {"events", {{{"time", 0.35}, {"functionName", "Hit"}}}}});
    const double steps[] = {0.016, 0.033, 0.1, 0.0, 0.7, 0.35, 1.9, 0.001};
    double t = 0;
    int fired = 0;
    bool first = true;
    for (int round = 0; round < 20; ++round)
        for (double dt : steps) {
            clip->ForEachEventPassed(t, t + dt, first, [&](const AnimationEvent&) { ++fired; });
            first = false;
            t += dt;
        }
    // Passes through 0.35 + k * 0.7 within [0, t].
    const int expected = static_cast<int>(std::floor((t - 0.35) / 0.7)) + 1;
    EXPECT_EQ(fired, expected);
}

TEST(AnimationClip, BadInputIsReportedWithAssetAndPointer) {
    engine::anim_detail::JsonReader r("anim/Broken.json");
    auto clip =
        AnimationClip::FromJson({{"length", 1},
                                 {"interpolation", "wobbly"},
                                 {"curves",
                                  {{{"path", "Good"}, {"rotation", {{{"time", 0}, {"euler", {1, 2, 3}}}}}},
                                   {{"path", "Bad"}, {"rotation", {{{"time", 0}, {"euler", {1, 2}}}}}}}},
                                 {"events", {{{"time", 2}, {"functionName", "Late"}}}}},
                                r);
    ASSERT_TRUE(clip);  // the usable parts survive
    EXPECT_EQ(clip->curves.size(), 1u);
    EXPECT_TRUE(clip->events.empty());
    const std::vector<std::string> expected = {
        "anim/Broken.json: /interpolation: expected one of smooth, ease, linear, step (got 'wobbly')",
        "anim/Broken.json: /curves/1/rotation/0/euler: expected an array of 3 finite numbers",
        "anim/Broken.json: /curves/1: curve for 'Bad' has no rotation or position keys",
        "anim/Broken.json: /events/0/time: expected a time within 0..1.000000"};
    EXPECT_EQ(r.errors(), expected);

    engine::anim_detail::JsonReader r2("anim/NoLength.json");
    EXPECT_FALSE(AnimationClip::FromJson({{"length", 0}}, r2));
    ASSERT_EQ(r2.errors().size(), 1u);
    EXPECT_EQ(r2.errors()[0], "anim/NoLength.json: /length: expected a length greater than 0 seconds");
}
