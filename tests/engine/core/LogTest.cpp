/*
 * Checks where log lines go: into scoped captures that can be searched by text and level, and into
 * a file as formatted text. The logger is static, so a test that changes its settings has to put
 * them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {
namespace {

TEST(LogTest, CaptureMatchesTextLevelAndCount) {
    ScopedLogCapture capture;
    Log::Info("wave 3 started");
    Log::Warning("coins low", "Player");
    Log::Error("wave 3 failed");
    EXPECT_TRUE(capture->Contains("wave 3"));
    EXPECT_EQ(capture->Count("wave 3"), 2);
    EXPECT_TRUE(capture->Contains("failed", LogLevel::Error));
    EXPECT_FALSE(capture->Contains("failed", LogLevel::Info));
    EXPECT_FALSE(capture->Contains("wave 4"));
    ASSERT_EQ(capture->Lines().size(), 3u);
    EXPECT_EQ(capture->Lines()[1].context, "Player");
}

TEST(LogTest, CaptureSeesOnlyItsOwnLifetimeAndNests) {
    // "before" is logged while no capture is active, so stderr is switched off for this test and
    // back on at the end.
    Log::SetStderr(false);
    Log::Info("before");
    {
        ScopedLogCapture outer;
        {
            ScopedLogCapture inner;
            Log::Info("inside");
            EXPECT_EQ(inner->Count("inside"), 1);
        }
        Log::Info("after inner");
        // Captures that overlap each receive the line; the inner one does not take it away from
        // the outer.
        EXPECT_EQ(outer->Count("inside"), 1);
        EXPECT_EQ(outer->Count("after inner"), 1);
        EXPECT_FALSE(outer->Contains("before"));
    }
    Log::SetStderr(true);
}

TEST(LogTest, FileGetsFormattedLinesAndABadPathFails) {
    const auto path = std::filesystem::path(::testing::TempDir()) / "core_log_test.txt";
    ASSERT_TRUE(Log::OpenFile(path.string()));
    {
        ScopedLogCapture quiet;
        Log::Warning("slingshot snapped", "Slingshot");
        Log::Info("plain");
    }
    // The file is closed before it is read, so that no text is still waiting in a buffer.
    Log::CloseFile();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[warning] slingshot snapped (Slingshot)\n[info] plain\n");
    std::filesystem::remove(path);

    EXPECT_FALSE(Log::OpenFile("/nonexistent/dir/log.txt"));
    Log::CloseFile();
}

}  // namespace
}  // namespace engine
