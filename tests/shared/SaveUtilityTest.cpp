#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "engine/core/Log.h"
#include "shared/SaveUtility.h"
#include "tests/shared/TempDataDir.h"

namespace {

namespace Nrbf = Vortell::Nrbf;
using Vortell::SaveUtility;

// A one-field record; `padding` makes a stream as long as a test needs.
struct Probe {
    int32_t value = 0;
    std::string padding;

    Nrbf::ClassObject ToNrbf() const {
        Nrbf::ClassObject graph("Test.Probe", "probes");
        graph.AddPrimitive("value", value).AddString("padding", padding);
        return graph;
    }
    static std::unique_ptr<Probe> FromNrbf(const Nrbf::ClassObject& graph) {
        graph.Expect("Test.Probe", "probes", {"value", "padding"});
        auto probe = std::make_unique<Probe>();
        probe->value = graph.GetPrimitive<int32_t>("value");
        probe->padding = std::get<std::string>(graph.Get("padding").value);
        return probe;
    }
};

using SaveUtilityTest = gstest::TempDataDirTest;

TEST_F(SaveUtilityTest, PathsAndARoundTrip) {
    EXPECT_EQ(SaveUtility::GetPath("gs"), dataDir.string() + "/VortellSaves/gs");
    engine::ScopedLogCapture log;
    EXPECT_EQ(SaveUtility::Load<Probe>("gs"), nullptr);  // no file: empty, quietly
    EXPECT_TRUE(log.sink().Lines().empty());
    EXPECT_TRUE(std::filesystem::is_directory(Folder()));

    SaveUtility::Save(Probe{42, "abc"}, "gs");
    const auto back = SaveUtility::Load<Probe>("gs");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value, 42);
    EXPECT_EQ(back->padding, "abc");
    EXPECT_FALSE(std::filesystem::exists(File("gs.tmp")));
}

TEST_F(SaveUtilityTest, UnusableFilesAreDeletedAndLogged) {
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"garbage",
         [&] {
             WriteRaw({'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'});
         }},
        {"empty file", [&] { WriteRaw({}); }},
        {"another record type",
         [&] {
             Nrbf::ClassObject other("Test.Other", "probes");
             other.AddPrimitive("value", 1);
             WriteRaw(Nrbf::Write(other));
         }},
        {"larger than a save can be",
         [&] {
             WriteRaw(Nrbf::Write(Probe{1, std::string(SaveUtility::kMaxFileSize, 'p')}.ToNrbf()));
         }},
        {"a directory in its place", [&] { std::filesystem::create_directories(File()); }},
    };
    for (const auto& [name, prepare] : cases) {
        SCOPED_TRACE(name);
        prepare();
        engine::ScopedLogCapture log;
        EXPECT_EQ(SaveUtility::Load<Probe>("gs"), nullptr);
        EXPECT_TRUE(log->Contains("SaveUtility: ErrorLoad gs", engine::LogLevel::Error));
        EXPECT_EQ(log.sink().Lines().at(0).text, "SaveUtility: ErrorLoad gs");
        EXPECT_FALSE(std::filesystem::exists(File()));
    }
}

TEST_F(SaveUtilityTest, FolderIsCheckedOncePerProcess) {
    SaveUtility::Save(Probe{1, {}}, "gs");
    std::filesystem::remove_all(Folder());
    try {
        SaveUtility::Save(Probe{2, {}}, "gs");
        ADD_FAILURE() << "save into a removed folder succeeded";
    } catch (const Vortell::SaveError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("VortellSaves/gs"));
    }
    EXPECT_FALSE(std::filesystem::exists(Folder()));  // not recreated behind the game's back
    EXPECT_THROW(SaveUtility::Save(Probe{3, {}}, "gs"), Vortell::SaveError);
}

TEST_F(SaveUtilityTest, AFailedWriteKeepsThePreviousSave) {
    SaveUtility::Save(Probe{7, "old"}, "gs");
    const std::vector<uint8_t> before = ReadRaw();

    // A file size limit makes write() fail part-way, as a full disk would.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        SaveUtility::Save(Probe{8, std::string(4096, 'n')}, "gs");
    } catch (const Vortell::SaveError&) {
        threw = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadRaw(), before);
    EXPECT_FALSE(std::filesystem::exists(File("gs.tmp")));
    const auto back = SaveUtility::Load<Probe>("gs");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value, 7);
}

}  // namespace
