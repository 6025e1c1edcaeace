#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "engine/core/DataSync.h"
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

TEST_F(SaveUtilityTest, ARemovedFolderIsCreatedAgainOnce) {
    SaveUtility::Save(Probe{1, {}}, "gs");
    std::filesystem::remove_all(Folder());
    {
        engine::ScopedLogCapture log;
        SaveUtility::Save(Probe{2, {}}, "gs");
        EXPECT_TRUE(log->Contains("had gone; created it again", engine::LogLevel::Warning));
    }
    ASSERT_NE(SaveUtility::Load<Probe>("gs"), nullptr);
    EXPECT_EQ(SaveUtility::Load<Probe>("gs")->value, 2);

    // A folder that cannot be made (a file holds its name) still fails, once, with the path.
    std::filesystem::remove_all(Folder());
    WriteRawAt(Folder(), {'x'});
    try {
        SaveUtility::Save(Probe{3, {}}, "gs");
        ADD_FAILURE() << "save without a folder succeeded";
    } catch (const Vortell::SaveError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("VortellSaves/gs"));
    }
}

// Lowers the open-file limit so that the next open() fails with EMFILE, as a process that leaks
// descriptors would see it; restored on scope exit.
class NoFreeDescriptors {
public:
    NoFreeDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &_old);
        const int lowest = ::dup(0);  // the lowest free descriptor
        ::close(lowest);
        rlimit tight = _old;
        tight.rlim_cur = static_cast<rlim_t>(lowest);
        ::setrlimit(RLIMIT_NOFILE, &tight);
    }
    ~NoFreeDescriptors() { ::setrlimit(RLIMIT_NOFILE, &_old); }

private:
    rlimit _old{};
};

// An open that fails for want of descriptors is an I/O failure, not bad content. (Only the read is
// run out of descriptors: the sanitizer runtime needs some to report on the logging after it.)
TEST_F(SaveUtilityTest, AnOpenThatFailsIsNotBadContent) {
    WriteRaw(Nrbf::Write(Probe{99, "progress"}.ToNrbf()));
    SaveUtility::CheckFolder();
    std::optional<std::vector<uint8_t>> bytes;
    std::string reason;
    bool content = true;
    bool ok = true;
    {
        const NoFreeDescriptors limit;
        ok = SaveUtility::ReadFile("gs", bytes, reason, &content);
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(content);
    EXPECT_THAT(reason, ::testing::HasSubstr("Too many open files"));
    EXPECT_TRUE(std::filesystem::exists(File()));
}

// What cannot be read is kept: the game starts from defaults, and the next save moves the old
// entry aside before it writes (here a directory, which reads like an unopenable file).
TEST_F(SaveUtilityTest, AnUnreadableFileIsKeptAndMovedAsideBeforeTheNextSave) {
    std::filesystem::create_directories(File() / "inside");
    {
        engine::ScopedLogCapture log;
        EXPECT_EQ(SaveUtility::Load<Probe>("gs"), nullptr);
        EXPECT_EQ(log.sink().Lines().at(0).text, "SaveUtility: ErrorLoad gs");
        EXPECT_TRUE(log->Contains("is a directory, not a regular file", engine::LogLevel::Error));
        EXPECT_TRUE(log->Contains("was kept", engine::LogLevel::Error));
    }
    EXPECT_TRUE(std::filesystem::exists(File() / "inside"));  // nothing destroyed

    SaveUtility::Save(Probe{1, "defaults"}, "gs");
    EXPECT_TRUE(std::filesystem::exists(File("gs.unreadable") / "inside"));
    ASSERT_NE(SaveUtility::Load<Probe>("gs"), nullptr);
    EXPECT_EQ(SaveUtility::Load<Probe>("gs")->value, 1);
    // Only the first save after the failed load moves an entry aside.
    std::filesystem::create_directories(File("gs.unreadable") / "kept");
    SaveUtility::Save(Probe{2, {}}, "gs");
    EXPECT_TRUE(std::filesystem::exists(File("gs.unreadable") / "kept"));
    EXPECT_EQ(SaveUtility::Load<Probe>("gs")->value, 2);
}

// A FIFO at the save path would block a plain open, and so the start, until some process wrote to it.
TEST_F(SaveUtilityTest, AFifoAtTheSavePathIsKeptAsUnreadableWithoutWaiting) {
    std::filesystem::create_directories(Folder());
    ASSERT_EQ(::mkfifo(File().c_str(), 0644), 0);
    {
        engine::ScopedLogCapture log;
        ::alarm(30);  // a blocking open would hang: end the test program instead of the whole run
        EXPECT_EQ(SaveUtility::Load<Probe>("gs"), nullptr);
        ::alarm(0);
        EXPECT_TRUE(
            log->Contains(File().string() + " is a FIFO, not a regular file", engine::LogLevel::Error));
    }
    SaveUtility::Save(Probe{3, {}}, "gs");
    EXPECT_TRUE(std::filesystem::is_fifo(File("gs.unreadable")));
    ASSERT_NE(SaveUtility::Load<Probe>("gs"), nullptr);
    EXPECT_EQ(SaveUtility::Load<Probe>("gs")->value, 3);
}

// An earlier kept copy is never replaced: the next free name is used, and a non-empty kept folder
// does not block the saves after it. When no name is free the save is written anyway.
TEST_F(SaveUtilityTest, UnreadableEntriesGoToAFreeNameAndNeverBlockTheSave) {
    std::filesystem::create_directories(File() / "second");
    std::filesystem::create_directories(File("gs.unreadable") / "first");
    EXPECT_EQ(SaveUtility::Load<Probe>("gs"), nullptr);
    SaveUtility::Save(Probe{1, {}}, "gs");
    EXPECT_TRUE(std::filesystem::exists(File("gs.unreadable") / "first"));
    EXPECT_TRUE(std::filesystem::exists(File("gs.unreadable.1") / "second"));
    ASSERT_NE(SaveUtility::Load<Probe>("gs"), nullptr);
    EXPECT_EQ(SaveUtility::Load<Probe>("gs")->value, 1);

    // Every name taken: said, and the save still goes in.
    std::filesystem::remove(File());
    ASSERT_EQ(::mkfifo(File().c_str(), 0644), 0);
    for (int n = 2; n < SaveUtility::kMaxKeptCopies; ++n)
        std::filesystem::create_directories(File("gs.unreadable." + std::to_string(n)) / "x");
    SaveUtility::ResetFolderCheck();
    EXPECT_EQ(SaveUtility::Load<Probe>("gs"), nullptr);
    engine::ScopedLogCapture log;
    SaveUtility::Save(Probe{2, {}}, "gs");
    EXPECT_TRUE(log->Contains("every name is taken; the save is written over it", engine::LogLevel::Error));
    ASSERT_NE(SaveUtility::Load<Probe>("gs"), nullptr);
    EXPECT_EQ(SaveUtility::Load<Probe>("gs")->value, 2);
}

// A save that is a link is not replaced silently: the warning names the link and its target.
TEST_F(SaveUtilityTest, ASaveThatIsALinkIsReplacedAndSaysSo) {
    const std::filesystem::path elsewhere = dataDir / "elsewhere";
    WriteRawAt(elsewhere, {'o', 'l', 'd'});
    std::filesystem::create_directories(Folder());
    std::filesystem::create_symlink(elsewhere, File());
    engine::ScopedLogCapture log;
    SaveUtility::Save(Probe{4, {}}, "gs");
    EXPECT_TRUE(log->Contains(File().string() + " is a symbolic link to " + elsewhere.string() +
                                  "; the save replaces the link with the file itself",
                              engine::LogLevel::Warning));
    EXPECT_FALSE(std::filesystem::is_symlink(File()));
    EXPECT_EQ(ReadRawAt(elsewhere), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(SaveUtility::Load<Probe>("gs")->value, 4);
}

TEST_F(SaveUtilityTest, TheTemporaryFileNeverFollowsALink) {
    const std::filesystem::path victim = dataDir / "victim";
    WriteRawAt(victim, {'k', 'e', 'e', 'p'});
    SaveUtility::Save(Probe{1, {}}, "gs");
    for (const auto& target : {victim, dataDir / "dangling"}) {
        SCOPED_TRACE(target.string());
        std::filesystem::create_symlink(target, File("gs.tmp"));
        SaveUtility::Save(Probe{5, "new"}, "gs");
        EXPECT_EQ(ReadRawAt(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
        EXPECT_FALSE(std::filesystem::exists(dataDir / "dangling"));
        EXPECT_FALSE(std::filesystem::is_symlink(File("gs.tmp")));
        EXPECT_FALSE(std::filesystem::is_symlink(File()));
        ASSERT_NE(SaveUtility::Load<Probe>("gs"), nullptr);
        EXPECT_EQ(SaveUtility::Load<Probe>("gs")->value, 5);
    }
}

TEST_F(SaveUtilityTest, AFailedWriteKeepsThePreviousSave) {
    // Each completed write is flushed to the durable store once, with the file already in place;
    // a failed one is not.
    std::vector<std::vector<uint8_t>> flushed;
    engine::DataSync::SetFlusher([&] { flushed.push_back(ReadRaw()); });
    SaveUtility::Save(Probe{7, "old"}, "gs");
    const std::vector<uint8_t> before = ReadRaw();
    EXPECT_EQ(flushed, std::vector<std::vector<uint8_t>>{before});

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

    engine::DataSync::SetFlusher({});
    EXPECT_TRUE(threw);
    EXPECT_EQ(flushed.size(), 1u);
    EXPECT_EQ(ReadRaw(), before);
    EXPECT_FALSE(std::filesystem::exists(File("gs.tmp")));
    const auto back = SaveUtility::Load<Probe>("gs");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value, 7);
}

}  // namespace
