#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiMesh.h"

namespace engine {
namespace {

TEST(Utf8, DecodesChineseAndReplacesMalformedBytes) {
    EXPECT_EQ(DecodeUtf8("关卡 1"), (std::vector<uint32_t>{0x5173, 0x5361, ' ', '1'}));
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xff escape.
    EXPECT_EQ(DecodeUtf8("a\xff"
                         "b"),
              (std::vector<uint32_t>{'a', 0xFFFD, 'b'}));
    // These are the first two of the three bytes of 关; each stray byte yields its own replacement
    // character.
    EXPECT_EQ(DecodeUtf8("\xe5\x85"), (std::vector<uint32_t>{0xFFFD, 0xFFFD}));  // cut short
}

// Every test gets its own atlas, so glyph counts start from zero.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        font = FontAtlas::Load(Text::kDefaultFont, &error);
        if (!font) GTEST_SKIP() << "default font unavailable: " << error;
    }
    std::unique_ptr<FontAtlas> font;
};

TEST_F(FontTest, RasterisesOnlyTheGlyphsUsedAtTheirSize) {
    EXPECT_TRUE(font->HasGlyph(0x5173));  // 关
    EXPECT_TRUE(font->HasGlyph(0x7EA7));  // 级
    const Glyph* g = font->Get(0x5173, 32);
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g->width, 10);
    EXPECT_GT(g->advance, 20);
    // The two HasGlyph queries above added nothing to the atlas.
    EXPECT_EQ(font->glyphCount(), 1);
    EXPECT_EQ(font->Get(0x5173, 32), g);  // cached
    font->Get(0x5173, 64);
    EXPECT_EQ(font->glyphCount(), 2);  // another size is another glyph
    // g is read after another glyph was added, so glyph addresses must stay valid as the atlas
    // grows.
    EXPECT_GT(font->Get(0x5173, 64)->width, g->width);
}

TEST_F(FontTest, WrapsAndAlignsLines) {
    TextDraw t;
    t.rect = {{0, 0}, {200, 400}};
    t.fontSize = 40;
    t.text = "关卡关卡关卡关卡";  // eight 40-unit glyphs: two lines of at most 200 units
    t.alignment = TextAlignment::UpperLeft;
    UiMesh m;
    m.AddText(t, font.get());
    // Each glyph is two triangles, and the line break adds no vertices.
    ASSERT_EQ(m.vertices().size(), 8u * 6u);
    float minX = 1e9f, maxX = -1e9f, maxY = -1e9f, minY = 1e9f;
    for (const auto& v : m.vertices()) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    EXPECT_GE(minX, 0);
    EXPECT_LE(maxX, 200);
    EXPECT_LE(maxY, 400);
    EXPECT_GT(maxY - minY, 60);  // more than one line tall
    EXPECT_GT(minY, 300);        // hangs from the top

    t.wrap = false;
    // Unwrapped, the eight glyphs are about 320 units wide in a 200-unit rect.
    t.alignment = TextAlignment::MiddleRight;
    UiMesh one;
    one.AddText(t, font.get());
    float right = -1e9f;
    for (const auto& v : one.vertices()) right = std::max(right, v.position.x);
    EXPECT_GT(right, 190);  // one line ending at the right edge (overflowing to the left)
}

// Damaged copies of the default font: each is refused before the rasteriser reads it (which would
// crash on an empty or truncated file) with a message naming the file and the fault.
TEST(FontCheck, AnEmptyTruncatedOrInconsistentFontIsRefusedAndNamed) {
    std::ifstream in(Text::kDefaultFont, std::ios::binary);
    if (!in) GTEST_SKIP() << "default font unavailable";
    const std::string font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto u32 = [](const std::string& d, size_t at) {
        return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 |
               uint32_t(uint8_t(d[at + 2])) << 8 | uint8_t(d[at + 3]);
    };
    const size_t base = font.compare(0, 4, "ttcf") == 0 ? u32(font, 12) : 0;
    // The directory entry of a table: its offset in the file.
    auto entry = [&](const char* tag) -> size_t {
        const size_t count = (uint8_t(font[base + 4]) << 8) | uint8_t(font[base + 5]);
        for (size_t i = 0; i < count; ++i)
            if (font.compare(base + 12 + 16 * i, 4, tag) == 0) return base + 12 + 16 * i;
        ADD_FAILURE() << "no " << tag;
        return 0;
    };
    auto poke16 = [](std::string d, size_t at, uint16_t v) {
        d[at] = char(v >> 8);
        d[at + 1] = char(v & 0xff);
        return d;
    };
    const size_t glyf = u32(font, entry("glyf") + 8), maxp = u32(font, entry("maxp") + 8);
    std::string longTable = font;
    for (int i = 0; i < 4; ++i) longTable[entry("cmap") + 12 + i] = char(0x7f);
    // The first glyph with an outline: its contour count raised so the points run past its data.
    size_t outline = glyf;
    while (font[outline] == 0 && font[outline + 1] == 0) outline += 2;
    struct Case {
        const char* what;
        std::string bytes;
        const char* fault;
    };
    const Case cases[] = {
        {"empty", "", "the file is empty or too short to be a font"},
        {"11 bytes", font.substr(0, 11), "the file is empty or too short to be a font"},
        {"the first 4 KB", font.substr(0, 4096), "runs past the end of the file"},
        {"half of it", font.substr(0, font.size() / 2), "runs past the end of the file"},
        {"not a font", std::string(64, 'x'), "not a TrueType font"},
        {"a table longer than the file", longTable, "the 'cmap' table runs past the end of the file"},
        {"more glyphs than locations", poke16(font, maxp + 4, 0xffff), "cut short"},
        {"a glyph's contours past its data", poke16(font, outline, 0x7fff), "run past its data"},
    };
    const std::string dir = ::testing::TempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir + "/gs-font-" + std::to_string(&c - cases) + ".ttc";
        std::ofstream(path, std::ios::binary) << c.bytes;
        std::string error;
        EXPECT_EQ(FontAtlas::Load(path, &error), nullptr);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        std::remove(path.c_str());
    }
}

TEST(Assets, MissingSpriteAndFontShowPlaceholdersAndReportOnce) {
    ScopedLogCapture capture;
    const auto a = LoadSpriteOrPlaceholder("sprites/does_not_exist.json");
    const auto b = LoadSpriteOrPlaceholder("sprites/does_not_exist.json");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->placeholder);
    // The second load returns the same placeholder object, and the log still holds a single entry.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(capture->Count("does_not_exist.json"), 1);

    // Text without a font still draws something visible: magenta boxes.
    TextDraw t;
    t.rect = {{0, 0}, {400, 100}};
    t.text = "ab";
    UiMesh m;
    m.AddText(t, nullptr);
    ASSERT_EQ(m.vertices().size(), 12u);
    EXPECT_EQ(m.vertices()[0].color, Vector4(1, 0, 1, 1));
}

}  // namespace
}  // namespace engine
