// An RGBA image in memory, 8 bits per channel, rows stored top to bottom. Textures are made from
// it, sprites are drawn into it, screenshots are read into it and written out as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, Rgba8 fill = {});

    int width() const { return _width; }
    int height() const { return _height; }
    bool empty() const { return _width == 0 || _height == 0; }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(_pixels.data()); }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(_pixels.data()); }

    // x from the left, y from the top; out-of-range reads give transparent black.
    Rgba8 At(int x, int y) const;
    void Set(int x, int y, Rgba8 c);
    void FlipVertically();

    // A solid magenta-and-black checker: what a missing texture or sprite shows.
    static Bitmap Placeholder(int size = 16);

    // PNG (or any format stb_image reads). On failure returns an empty bitmap and sets `error`.
    static Bitmap Load(const std::string& path, std::string* error);
    bool SavePng(const std::string& path) const;

private:
    int _width = 0;
    int _height = 0;
    std::vector<Rgba8> _pixels;
};

inline Rgba8 ToRgba8(const Color& c) {
    auto q = [](float v) { return static_cast<uint8_t>(std::lround(math::Clamp01(v) * 255.0f)); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

}  // namespace engine
