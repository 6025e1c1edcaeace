// Files that must be ordinary files: a FIFO (which blocks an ordinary open until its other end is
// opened), a directory, a device or an oversized file is refused at once with a message naming
// the path and what it is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/RegularFile.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Each test works in a fresh directory of its own, removed afterwards, and under a time limit that
// TearDown cancels.
class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so it needs a writable string, which
        // then holds the real path.
        std::string pattern = (fs::temp_directory_path() / "gs-regular-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ::alarm(30);  // a blocking open would hang: end the test program instead of the whole run
    }
    void TearDown() override {
        ::alarm(0);
        // With an error code remove_all reports a failure without throwing, so cleaning up cannot
        // break a test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(RegularFileTest, OnlyRegularFilesWithinTheLimitAreRead) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        RegularFile::ReadResult result;
        const char* message;
    };
    // A missing file has its own result, apart from Failed, so a caller can tell absence from
    // refusal. The oversized file holds 4097 bytes, one more than the limit passed below.
    const Case cases[] = {
        {"a regular file", [](const fs::path& p) { std::ofstream(p) << "{}"; }, RegularFile::ReadResult::Ok,
         ""},
        {"nothing", [](const fs::path&) {}, RegularFile::ReadResult::Missing, ""},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         RegularFile::ReadResult::Failed, " is a FIFO, not a regular file"},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, RegularFile::ReadResult::Failed,
         " is a directory, not a regular file"},
        {"a file over the limit", [](const fs::path& p) { std::ofstream(p) << std::string(4097, 'x'); },
         RegularFile::ReadResult::Failed, " holds 4097 bytes, more than any real one (at most 4096)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The description doubles as the file name, so it has to be unique and valid as one.
        const fs::path path = dir / c.what;
        // A failed ASSERT inside make leaves only the lambda; the checks below still run.
        c.make(path);
        std::string bytes, error;
        EXPECT_EQ(RegularFile::ReadAll(path.string(), 4096, bytes, error), c.result);
        if (c.result == RegularFile::ReadResult::Failed) {
            EXPECT_EQ(error, path.string() + c.message);
            // A refused file must leave no partial content behind.
            EXPECT_TRUE(bytes.empty());
        }
        if (c.result == RegularFile::ReadResult::Ok) {
            EXPECT_EQ(bytes, "{}");
        }
    }
}

TEST_F(RegularFileTest, AppendingRefusesAFifoOrADirectoryAndCreatesAMissingFile) {
    // No reader ever opens this FIFO, so an ordinary open for writing would wait until the alarm.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir / "folder");
    std::string error;
    EXPECT_EQ(RegularFile::OpenAppend((dir / "fifo").string(), error), -1);
    EXPECT_EQ(error, (dir / "fifo").string() + " is a FIFO, not a regular file");
    EXPECT_EQ(RegularFile::OpenAppend((dir / "folder").string(), error), -1);
    // Only a fragment is checked here, since the wording is the system's and not the phrase used
    // for the FIFO.
    EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;

    const int fd = RegularFile::OpenAppend((dir / "log").string(), error);
    // Stops before writing to a descriptor that is not open.
    ASSERT_GE(fd, 0) << error;
    EXPECT_TRUE(RegularFile::WriteAll(fd, "one\n", error));
    ::close(fd);
    // The file is read back through a separate stream after the close, which shows the text
    // reached the file.
    std::ifstream in(dir / "log");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "one");
}

}  // namespace
}  // namespace engine
