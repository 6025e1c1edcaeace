/*
 * Checks how the static clock derives scaled, unscaled, smoothed and real time from the frame
 * lengths passed to BeginFrame. The fixture selects the virtual clock, where real time advances by
 * exactly those lengths, and returns to the real clock afterwards so that later tests do not
 * inherit it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Time.h"

namespace engine {
namespace {

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(true); }
    void TearDown() override { Time::Reset(false); }
};

TEST_F(TimeTest, PausedVirtualClockStillAdvancesRealTime) {
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 10; ++i) {
        Time::BeginFrame(0.1);
        Time::EndFrame();
    }
    // A scale of zero stops game time alone: ten frames of 0.1 s still add up to 1.0 s of real
    // time.
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_EQ(Time::TimeSinceStart(), 0.0f);
    EXPECT_EQ(Time::SmoothDeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 1.0, 1e-9);
    EXPECT_EQ(Time::FrameCount(), 10);
}

TEST_F(TimeTest, TimeScaleScalesGameTimeOnly) {
    Time::BeginFrame(0.05);
    Time::SetTimeScale(2.0f);
    Time::BeginFrame(0.05);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.05f);
    // The scale applies to frames begun after it is set: 0.05 * 1 + 0.05 * 2 = 0.15, while
    // unscaled time is 0.05 + 0.05 = 0.1.
    EXPECT_FLOAT_EQ(Time::TimeSinceStart(), 0.15f);
    EXPECT_NEAR(Time::UnscaledTimeSinceStart(), 0.1, 1e-12);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 0.1, 1e-12);
}

TEST_F(TimeTest, FixedStepReportsTheFixedDelta) {
    Time::BeginFrame(1.0 / 30.0);
    Time::SetInFixedStep(true);
    EXPECT_TRUE(Time::InFixedStep());
    EXPECT_EQ(Time::DeltaTime(), Time::kFixedDeltaTime);
    Time::SetInFixedStep(false);
    // Leaving the fixed step brings back the frame's own delta, so entering it must not overwrite
    // that value.
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 1.0f / 30.0f);
}

TEST_F(TimeTest, SmoothDeltaFollowsANewRateAndDampsASpike) {
    for (int i = 0; i < 20; ++i) Time::BeginFrame(0.01);
    EXPECT_FLOAT_EQ(Time::SmoothDeltaTime(), 0.01f);
    for (int i = 0; i < 8; ++i) Time::BeginFrame(0.03);
    EXPECT_GT(Time::SmoothDeltaTime(), 0.027f);  // within a few frames of the new rate
    EXPECT_LE(Time::SmoothDeltaTime(), 0.03f);

    for (int i = 0; i < 20; ++i) Time::BeginFrame(0.016);
    Time::BeginFrame(0.5);
    // One frame of 0.5 s after a steady 0.016 s may raise the average, but not to near its own
    // length.
    EXPECT_LT(Time::SmoothDeltaTime(), 0.2f);
    EXPECT_GT(Time::SmoothDeltaTime(), 0.016f);
}

TEST_F(TimeTest, RealClockIgnoresTheFrameTimesGiven) {
    Time::Reset(false);
    EXPECT_FALSE(Time::IsVirtualClock());
    Time::BeginFrame(1000.0);
    const double first = Time::RealtimeSinceStartup();
    // The 1000 s passed in count towards unscaled time, whereas real time is measured and cannot
    // have come that far.
    EXPECT_LT(first, 1000.0);
    EXPECT_GE(Time::RealtimeSinceStartup(), first);
    EXPECT_NEAR(Time::UnscaledTimeSinceStart(), 1000.0, 1e-9);
}

TEST_F(TimeTest, ImpossibleValuesAreNeutralised) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float scale : {-1.0f, nan, -std::numeric_limits<float>::infinity()}) {
        Time::SetTimeScale(scale);
        EXPECT_EQ(Time::TimeScale(), 0.0f) << scale;
    }
    Time::SetTimeScale(1.0f);
    // One valid frame sets the total to 0.1 s. The bad ones after it count as zero length, so the
    // total must not change or turn into NaN.
    Time::BeginFrame(0.1);
    for (const double dt : {-0.5, static_cast<double>(nan), std::numeric_limits<double>::infinity()}) {
        Time::BeginFrame(dt);
        EXPECT_EQ(Time::UnscaledDeltaTime(), 0.0f) << dt;
    }
    EXPECT_FLOAT_EQ(Time::TimeSinceStart(), 0.1f);
    EXPECT_TRUE(std::isfinite(Time::SmoothDeltaTime()));

    Time::SetTargetFrameRate(60);
    EXPECT_EQ(Time::TargetFrameRate(), 60);
    Time::SetTargetFrameRate(0);
    // Zero is not kept as a rate; it reads back as -1.
    EXPECT_EQ(Time::TargetFrameRate(), -1);
}

}  // namespace
}  // namespace engine
