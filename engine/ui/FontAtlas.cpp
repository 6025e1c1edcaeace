/*
 * Loads a font, rasterises its glyphs into one shared pixel sheet as they are asked for, and
 * decodes the UTF-8 that yields codepoints. Load validates the bytes before the rasteriser is set
 * up on them, so the other methods can rely on a ready font. Get looks in the glyph map first,
 * then places and draws what is missing. When placing fails it empties the sheet and raises the
 * generation, which makes earlier coordinates stale.
 */
#include "engine/ui/FontAtlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

#include "engine/core/RegularFile.h"
#include "engine/ui/FontCheck.h"

namespace engine {

// The rasteriser's info points into data, so the bytes must stay in place as long as info is used.
struct FontAtlas::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

std::unique_ptr<FontAtlas> FontAtlas::Load(const std::string& path, std::string* error) {
    std::string bytes, why;
    switch (RegularFile::ReadAll(path, kMaxFileBytes, bytes, why)) {
        case RegularFile::ReadResult::Missing:
            if (error) *error = "font file not found: " + path;
            return nullptr;
        case RegularFile::ReadResult::Failed:
            if (error) *error = why;
            return nullptr;
        case RegularFile::ReadResult::Ok:
            break;
    }
    auto impl = std::make_unique<Impl>();
    impl->data.assign(bytes.begin(), bytes.end());
    // Checked fully before the rasteriser reads anything: it trusts every offset in the file.
    if (!CheckFontData(impl->data.data(), impl->data.size(), why)) {
        if (error) *error = "not a usable TrueType font: " + path + ": " + why;
        return nullptr;
    }
    const int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
        if (error) *error = "not a TrueType font: " + path;
        return nullptr;
    }
    std::unique_ptr<FontAtlas> atlas(new FontAtlas());
    atlas->_impl = std::move(impl);
    atlas->_path = path;
    atlas->_pixels.assign(static_cast<size_t>(kSize) * kSize, 0);
    return atlas;
}

// Defined here because destroying the unique_ptr needs Impl to be complete.
FontAtlas::~FontAtlas() = default;

// Pointers that Get returned dangle after this, as the map that owns the glyphs is emptied.
void FontAtlas::Clear() {
    std::fill(_pixels.begin(), _pixels.end(), 0);
    _glyphs.clear();
    _shelfX = 1;
    _shelfY = 1;
    _shelfHeight = 0;
    _dirty = true;
    ++_generation;
}

// Fills rows from left to right with a free pixel between glyphs. In an empty sheet a 10 x 12
// glyph goes to (1, 1), the next one starts at x = 12, and the row below at y = 14.
bool FontAtlas::Place(int w, int h, int* x, int* y) {
    if (w + 2 > kSize || h + 2 > kSize) return false;
    if (_shelfX + w + 1 > kSize) {
        _shelfY += _shelfHeight + 1;
        _shelfX = 1;
        _shelfHeight = 0;
    }
    if (_shelfY + h + 1 > kSize) return false;
    *x = _shelfX;
    *y = _shelfY;
    _shelfX += w + 1;
    _shelfHeight = std::max(_shelfHeight, h);
    return true;
}

bool FontAtlas::HasGlyph(uint32_t codepoint) const {
    return stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codepoint)) != 0;
}

const Glyph* FontAtlas::Get(uint32_t codepoint, int pixelHeight) {
    pixelHeight = std::clamp(pixelHeight, 4, 256);
    // The clamp keeps the height within 16 bits, so it cannot overlap the codepoint in the key.
    const uint64_t key = (static_cast<uint64_t>(codepoint) << 16) | static_cast<uint64_t>(pixelHeight);
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return &it->second;

    const stbtt_fontinfo* info = &_impl->info;
    const float scale = stbtt_ScaleForMappingEmToPixels(info, static_cast<float>(pixelHeight));
    int index = stbtt_FindGlyphIndex(info, static_cast<int>(codepoint));
    // A missing glyph draws the font's own "missing" glyph (index 0), which is visible as a box.
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(info, index, &advance, &lsb);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(info, index, scale, scale, &x0, &y0, &x1, &y1);
    Glyph g;
    g.width = x1 - x0;
    g.height = y1 - y0;
    g.xOffset = static_cast<float>(x0);
    // The bitmap box has y pointing down, so a top edge at -12 becomes an offset of 12 up.
    g.yOffset = static_cast<float>(-y0);
    g.advance = static_cast<float>(advance) * scale;
    if (g.width > 0 && g.height > 0) {
        int px = 0, py = 0;
        if (!Place(g.width, g.height, &px, &py)) {
            Clear();
            // Failing on an empty sheet means the glyph is larger than the sheet itself.
            if (!Place(g.width, g.height, &px, &py)) return nullptr;
        }
        stbtt_MakeGlyphBitmap(info, &_pixels[static_cast<size_t>(py) * kSize + px], g.width, g.height, kSize,
                              scale, scale, index);
        const float inv = 1.0f / kSize;
        g.u0 = px * inv;
        g.v0 = py * inv;
        g.u1 = (px + g.width) * inv;
        g.v1 = (py + g.height) * inv;
        _dirty = true;
    }
    // The map keeps element addresses when it grows, so the pointer lasts until the next Clear.
    return &_glyphs.emplace(key, g).first->second;
}

float FontAtlas::Ascent(int pixelHeight) const {
    int a = 0, d = 0, gap = 0;
    stbtt_GetFontVMetrics(&_impl->info, &a, &d, &gap);
    return static_cast<float>(a) *
           stbtt_ScaleForMappingEmToPixels(&_impl->info, static_cast<float>(pixelHeight));
}

float FontAtlas::Descent(int pixelHeight) const {
    int a = 0, d = 0, gap = 0;
    stbtt_GetFontVMetrics(&_impl->info, &a, &d, &gap);
    return static_cast<float>(-d) *
           stbtt_ScaleForMappingEmToPixels(&_impl->info, static_cast<float>(pixelHeight));
}

float FontAtlas::LineHeight(int pixelHeight) const {
    int a = 0, d = 0, gap = 0;
    stbtt_GetFontVMetrics(&_impl->info, &a, &d, &gap);
    // The font stores descent as a negative number: 800, -200 and a gap of 90 make 1090 units, or
    // 21.8 pixels at height 20 with 1000 units per em.
    return static_cast<float>(a - d + gap) *
           stbtt_ScaleForMappingEmToPixels(&_impl->info, static_cast<float>(pixelHeight));
}

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    DecodeUtf8(s, out);
    return out;
}

void DecodeUtf8(std::string_view s, std::vector<uint32_t>& out) {
    out.clear();
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A stray continuation byte or a sequence cut off by the end costs one byte, so E2 82 at
        // the end gives two U+FFFD.
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
}

}  // namespace engine
