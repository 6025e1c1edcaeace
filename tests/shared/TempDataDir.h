// A fresh persistent data directory per test, removed afterwards; the save folder check is reset
// so that each test sees a first start.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Paths.h"
#include "shared/SaveUtility.h"

namespace gstest {

class TempDataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "gs-save-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so `pattern` holds the real directory name
        // afterwards. If it fails, ASSERT leaves SetUp and the test body is skipped.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dataDir = pattern;
        engine::Paths::SetPersistentDataPath(dataDir.string());
        Vortell::SaveUtility::ResetFolderCheck();
    }
    void TearDown() override {
        // Path and folder check are static state shared by the tests of this process, so both are
        // put back before the directory goes.
        engine::Paths::SetPersistentDataPath("");
        Vortell::SaveUtility::ResetFolderCheck();
        // The error_code overload does not throw, so a failed cleanup cannot fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    std::filesystem::path Folder() const { return dataDir / "VortellSaves"; }
    std::filesystem::path File(const std::string& name = "gs") const { return Folder() / name; }

    // Puts bytes in place without the save code, so a test can plant damaged files. It creates the
    // folder first, because SetUp leaves the data directory empty.
    void WriteRaw(const std::vector<uint8_t>& bytes, const std::string& name = "gs") const {
        std::filesystem::create_directories(Folder());
        std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> ReadRaw(const std::string& name = "gs") const { return ReadRawAt(File(name)); }
    static void WriteRawAt(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A missing file reads as an empty vector, the same as an empty file.
    static std::vector<uint8_t> ReadRawAt(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path dataDir;
};

}  // namespace gstest
