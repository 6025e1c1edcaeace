// Glyphs of one TrueType font rasterised on demand into a single-channel atlas, so any string the
// game shows (Latin, digits, CJK) gets its glyphs the first time it is drawn and only those.
//
// Decisions:
// - Glyphs are keyed by (codepoint, pixel height): text is rasterised at the size it is shown
//   on screen, so it stays sharp at any canvas scale.
// - Shelf packing in a 1024 x 1024 atlas. When it is full the atlas is cleared and generation()
//   advances; whoever cached glyph rectangles rebuilds (the canvas checks the generation).
// - The pixels live on the CPU; the renderer uploads them when dirty() and calls MarkUploaded().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates, v0 at the glyph's top
    int width = 0, height = 0;             // bitmap pixels
    float xOffset = 0;                     // pixels from the pen to the bitmap's left edge
    float yOffset = 0;                     // pixels from the baseline up to the bitmap's top edge
    float advance = 0;                     // pixels to the next pen position
};

class FontAtlas {
public:
    static constexpr int kSize = 1024;

    static constexpr std::size_t kMaxFileBytes = 64u << 20;  // far above any real font

    // Reads a .ttf or .ttc (first face), checked fully first (CheckFontData). Null with `error`
    // naming the file and the fault when it is missing, not a regular file, too large, empty,
    // truncated or otherwise not a usable font; the text is then drawn as boxes (UiMesh::AddText).
    static std::unique_ptr<FontAtlas> Load(const std::string& path, std::string* error);
    ~FontAtlas();

    // The glyph, rasterising it now if needed; null when the font has no such glyph and no
    // replacement box could be made.
    const Glyph* Get(uint32_t codepoint, int pixelHeight);
    float Ascent(int pixelHeight) const;   // pixels above the baseline
    float Descent(int pixelHeight) const;  // pixels below the baseline (positive)
    float LineHeight(int pixelHeight) const;
    bool HasGlyph(uint32_t codepoint) const;

    const uint8_t* pixels() const { return _pixels.data(); }
    bool dirty() const { return _dirty; }
    void MarkUploaded() { _dirty = false; }
    uint32_t generation() const { return _generation; }
    int glyphCount() const { return static_cast<int>(_glyphs.size()); }
    const std::string& path() const { return _path; }

private:
    FontAtlas() = default;
    void Clear();
    bool Place(int w, int h, int* x, int* y);

    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::string _path;
    std::vector<uint8_t> _pixels;
    std::unordered_map<uint64_t, Glyph> _glyphs;
    int _shelfX = 1, _shelfY = 1, _shelfHeight = 0;
    bool _dirty = true;
    uint32_t _generation = 1;
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view s);
// The same into `out` (cleared first), reusing its storage.
void DecodeUtf8(std::string_view s, std::vector<uint32_t>& out);

}  // namespace engine
