/*
 * Checks the queue that delivers SDK callbacks: calls are scheduled with a delay, and a Pump to a
 * given time runs those that are due. Nothing runs between pumps, and one failing call must not
 * stop the rest.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/sdk/SdkCallbackQueue.h"

namespace engine::sdk {
namespace {

TEST(SdkCallbackQueue, RunsDueCallsByTimeThenOrderAndDefersCallsScheduledWhilePumping) {
    SdkCallbackQueue queue;
    std::vector<std::string> ran;
    queue.Schedule(1.0, [&] { ran.push_back("b@1"); });
    queue.Schedule(0.5, [&] { ran.push_back("a@0.5"); });
    queue.Schedule(1.0, [&] { ran.push_back("c@1"); });
    queue.Schedule(0.5, [&] {
        ran.push_back("d@0.5");
        queue.Schedule(0, [&] { ran.push_back("chained"); });  // due now, but must wait a Pump
    });
    const CallbackId cancelled = queue.Schedule(0.7, [&] { ran.push_back("cancelled"); });
    EXPECT_TRUE(queue.Cancel(cancelled));
    // A second cancel finds nothing left to remove and returns false.
    EXPECT_FALSE(queue.Cancel(cancelled));

    EXPECT_EQ(queue.Pump(0.49), 0);
    // Pump returns how many calls it ran: two due at 0.5 and two at 1.0. The chained call was
    // added during this Pump, so it stays pending.
    EXPECT_EQ(queue.Pump(1.0), 4);
    EXPECT_EQ(ran, (std::vector<std::string>{"a@0.5", "d@0.5", "b@1", "c@1"}));
    EXPECT_EQ(queue.PendingCount(), 1);
    queue.Pump(1.0);
    EXPECT_EQ(ran.back(), "chained");

    // Time never runs backwards: a delay counts from the latest Pump.
    queue.Pump(0.2);
    EXPECT_DOUBLE_EQ(queue.Now(), 1.0);
    queue.Schedule(0.25, [] {});
    // The Pump to 0.2 left the clock at 1.0, so a delay of 0.25 is due at 1.25.
    EXPECT_DOUBLE_EQ(queue.NextDueTime(), 1.25);
}

TEST(SdkCallbackQueue, AThrowingCallIsLoggedAndTheOthersStillRun) {
    ScopedLogCapture log;
    SdkCallbackQueue queue;
    int after = 0;
    queue.Schedule(
        0, [] { throw std::runtime_error("boom"); }, "Exploding");
    queue.Schedule(0, [&] { ++after; });
    queue.Pump(0);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log->Contains("SdkCallbackQueue: callback Exploding threw: boom", LogLevel::Error));
}

}  // namespace
}  // namespace engine::sdk
