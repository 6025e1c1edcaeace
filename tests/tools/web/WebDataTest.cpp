// tools/web/stage_data.py: the data package of the web build. The font there is the default font
// cut down to the characters the game shows; a character it misses draws as a blank box.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/FontAtlas.h"
#include "engine/ui/Text.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint32_t> Codepoints(const std::string& utf8) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

std::string Shell(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    *status = pclose(pipe);
    return out;
}

TEST(WebData, TheFontSubsetHasEveryCharacterTheGameShowsAndTheFallback) {
    const fs::path out = fs::temp_directory_path() / ("gatesling-web-data-" + std::to_string(::getpid()));
    const std::string source = GATESLING_SOURCE_DIR;
    // A string that exists only in a staged copy of the assets: text added to any JSON file reaches the font.
    const fs::path assets = out / "assets-in";
    fs::create_directories(out);
    fs::copy(source + "/assets", assets, fs::copy_options::recursive);
    std::ofstream(assets / "config" / "ExtraText.json") << R"({"title": "鑫淼"})";

    const std::string script =
        "python3 " + source + "/tools/web/stage_data.py --assets " + assets.string() + " --source " + source;
    int status = -1;
    const std::string shown = Shell(script + " --glyphs-only", &status);
    ASSERT_EQ(status, 0);
    Shell(script + " --out " + (out / "data").string() + " 2>&1", &status);
    ASSERT_EQ(status, 0) << "needs Debian's python3-fonttools";

    std::string error;
    const std::string font = (out / "data").string() + engine::Text::kDefaultFont;
    auto subset = engine::FontAtlas::Load(font, &error);
    ASSERT_NE(subset, nullptr) << error;
    EXPECT_GT(fs::file_size(font), 0u);
    EXPECT_LT(fs::file_size(font), fs::file_size(engine::Text::kDefaultFont) / 4) << "cut down";

    std::vector<uint32_t> wanted = Codepoints(shown);
    for (const char* text :
         {"鑫淼", "开始", "关卡", "胜利"}) {  // the staged extra, and text of the game's C++
        for (uint32_t cp : Codepoints(text)) wanted.push_back(cp);
    }
    for (uint32_t cp : {0x41u, 0x7Au, 0xE9u, 0x3002u, 0xFF01u, 0x4F60u, 0x597Du})
        wanted.push_back(cp);  // fallback
    auto full = engine::FontAtlas::Load(engine::Text::kDefaultFont, &error);
    ASSERT_NE(full, nullptr) << error;
    int checked = 0;
    for (uint32_t cp : wanted) {
        if (cp == ' ' || !full->HasGlyph(cp)) continue;  // what the full font lacks, no subset can have
        EXPECT_TRUE(subset->HasGlyph(cp)) << "U+" << std::hex << cp;
        ++checked;
    }
    EXPECT_GT(checked, 150);
    fs::remove_all(out);
}

}  // namespace
