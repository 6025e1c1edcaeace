/*
 * Checks how analytics events become lines of JSON in one file under the persistent data path.
 * Both the general reporter and the revenue SDK append to that file, and revenue lines are marked
 * by a leading "sdk" field. The fixture gives each test its own temporary folder and resets the
 * shared SDK objects around it, then tests read the file back through ReadLines and compare log
 * messages. The revenue SDK must be started through DefaultInstance before it writes, and its
 * dependency check answers only when the shared callback queue is pumped.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/sdk/AnalyticsEventFile.h"
#include "engine/sdk/JsonLinesAnalyticsReporter.h"
#include "engine/sdk/RevenueAnalytics.h"
#include "engine/sdk/SdkCallbackQueue.h"
#include "engine/sdk/SdkReset.h"

namespace engine::sdk {
namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir =
            std::filesystem::temp_directory_path() /
            ("gs-analytics-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The event file is appended to, so lines left by an interrupted run would upset the
        // counts.
        std::filesystem::remove_all(dir);
        Paths::SetPersistentDataPath(dir.string());
        ResetAllSdks();
    }
    void TearDown() override {
        Paths::SetPersistentDataPath("");
        std::filesystem::remove_all(dir);
        // The shared SDK objects outlive the fixture, so state such as a simulated dependency
        // status must not reach the next test.
        ResetAllSdks();
    }
    // A missing file gives an empty list, which tests use to show that nothing was written. A line
    // that is not valid JSON makes parse throw and fails the test.
    std::vector<nlohmann::ordered_json> ReadLines() const {
        std::vector<nlohmann::ordered_json> out;
        std::ifstream in(dir / "analytics" / "events.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
        return out;
    }

    ScopedLogCapture log;
    std::filesystem::path dir;
};

TEST_F(AnalyticsTest, AnEventLineKeepsParameterOrderAndNamesEveryType) {
    // The C++ type of each value selects the type name written beside it. The float is printed as
    // 0.1, not as 0.10000000149011612, which widening it to double would give.
    const AnalyticsParams params = {
        {"level_number", int32_t{3}},   {"time", 0.1f},       {"value", 0.25},
        {"result", std::string("win")}, {"connection", true},
    };
    EXPECT_EQ(
        AnalyticsEventFile::FormatLine({}, "level_finish", params, 1.5),
        R"({"name":"level_finish","params":{"level_number":{"type":"int","value":3},)"
        R"("time":{"type":"float","value":0.1},"value":{"type":"double","value":0.25},)"
        R"("result":{"type":"string","value":"win"},"connection":{"type":"bool","value":true}},"time":1.5})");
    // Numbers JSON cannot hold become null instead of breaking the line; the SDK marker leads.
    EXPECT_EQ(AnalyticsEventFile::FormatLine("revenue", "e", {{"v", std::nan("")}}, 0),
              R"({"sdk":"revenue","name":"e","params":{"v":{"type":"double","value":null}},"time":0.0})");
}

TEST_F(AnalyticsTest, TheReporterAppendsToTheDataDirectoryAndLogsEachEvent) {
    IAnalyticsReporter& reporter = AnalyticsReporter();
    EXPECT_EQ(&reporter, &JsonLinesAnalyticsReporter::Shared());
    reporter.ReportEvent("level_start", {{"level_number", int32_t{0}}});
    reporter.ReportEvent("video_ads_available",
                         {{"ad_type", std::string("rewarded")}, {"connection", false}});
    const auto lines = ReadLines();
    // Two lines after two calls show that the second event was appended and did not replace the
    // first.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "level_start");
    // `lines` is const, and operator[] on a const JSON object requires the key to exist, so
    // absence has to be tested with contains.
    EXPECT_FALSE(lines[0].contains("sdk"));
    EXPECT_EQ(lines[1]["params"]["ad_type"]["value"], "rewarded");
    EXPECT_TRUE(log->Contains("AnalyticsReporter: level_start {level_number: 0}", LogLevel::Info));
    EXPECT_TRUE(
        log->Contains("AnalyticsReporter: video_ads_available {ad_type: rewarded, connection: false}"));
}

TEST_F(AnalyticsTest, AnUnwritableFileIsAnErrorNamingItAndTheEventStillReachesTheLog) {
    // SetUp deleted the folder, so it is made again to hold a regular file named "analytics". The
    // path below then runs through a file, and opening it fails with "Not a directory".
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "analytics") << "a file where the folder should be";
    AnalyticsReporter().ReportEvent("level_start", {{"level_number", int32_t{1}}});
    EXPECT_TRUE(log->Contains("AnalyticsEventFile: cannot open " +
                                  (dir / "analytics" / "events.jsonl").string() + ": Not a directory",
                              LogLevel::Error));
    EXPECT_TRUE(log->Contains("AnalyticsReporter: level_start {level_number: 1}"));
}

// A FIFO at the event file would block a plain open, and so the first event (at start), until some
// process read it.
TEST_F(AnalyticsTest, AFifoAtTheEventFileIsRefusedWithoutWaiting) {
    // mkfifo does not create parent folders, so this one has to exist first.
    std::filesystem::create_directories(dir / "analytics");
    const std::filesystem::path file = dir / "analytics" / "events.jsonl";
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    ::alarm(30);  // a blocking open would hang: end the test program instead of the whole run
    AnalyticsReporter().ReportEvent("level_start", {{"level_number", int32_t{1}}});
    ::alarm(0);
    // The refusal names the file type it found, and the event below is still logged, as with any
    // other file that cannot be used.
    EXPECT_TRUE(log->Contains("AnalyticsEventFile: " + file.string() + " is a FIFO, not a regular file",
                              LogLevel::Error));
    EXPECT_TRUE(log->Contains("AnalyticsReporter: level_start {level_number: 1}"));
}

TEST_F(AnalyticsTest, TheRevenueSdkChecksDependenciesAsynchronouslyAndLogsOnlyOnceStarted) {
    std::vector<DependencyStatus> statuses;
    RevenueAnalytics::SetSimulatedDependencyStatus(DependencyStatus::UnavailableMissing);
    // The callback writes to a local vector through a reference, so it has to be delivered before
    // the test ends. The status is empty until the Pump, then holds the simulated value once.
    RevenueAnalytics::CheckAndFixDependenciesAsync([&](DependencyStatus s) { statuses.push_back(s); });
    EXPECT_TRUE(statuses.empty());
    SdkCallbackQueue::Shared().Pump(0);
    EXPECT_EQ(statuses, std::vector<DependencyStatus>{DependencyStatus::UnavailableMissing});

    // Before the start an event is dropped with a warning, and no file is needed for it.
    RevenueAnalytics::LogEvent(RevenueAnalytics::kEventPurchase, {{"value", 0.5}});
    EXPECT_TRUE(ReadLines().empty());
    EXPECT_TRUE(log->Contains("event purchase dropped", LogLevel::Warning));

    // The first call starts the SDK and the second finds it running, so the start is logged once.
    RevenueAnalytics::DefaultInstance();
    RevenueAnalytics::DefaultInstance();
    EXPECT_EQ(log->Count("RevenueAnalytics: started"), 1);
    RevenueAnalytics::LogEvent(RevenueAnalytics::kEventPurchase,
                               {{"currency", std::string("USD")}, {"value", 0.5}});
    const auto lines = ReadLines();
    // A single line also shows that the event dropped earlier was not kept and written after the
    // start.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["sdk"], "revenue");
    EXPECT_EQ(lines[0]["name"], "purchase");
    EXPECT_EQ(lines[0]["params"]["value"]["type"], "double");
}

}  // namespace
}  // namespace engine::sdk
