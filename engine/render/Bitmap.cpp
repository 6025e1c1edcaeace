/*
 * Stores an image as one row-by-row array, pixel (x, y) at y * width + x, and reads and writes
 * image files through stb. The pixel type's four bytes match stb's RGBA layout, so whole images
 * are handed over as raw bytes without conversion.
 */
#include "engine/render/Bitmap.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>

namespace engine {

// Negative sizes become 0. The array is sized from the clamped members, which works because they
// are declared before it.
Bitmap::Bitmap(int width, int height, Rgba8 fill)
    : _width(std::max(0, width)),
      _height(std::max(0, height)),
      _pixels(static_cast<size_t>(_width) * static_cast<size_t>(_height), fill) {}

Rgba8 Bitmap::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {};
    return _pixels[static_cast<size_t>(y) * _width + x];
}

void Bitmap::Set(int x, int y, Rgba8 c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    _pixels[static_cast<size_t>(y) * _width + x] = c;
}

void Bitmap::FlipVertically() {
    // Stops at half the height, since going on would swap the rows back; an odd middle row stays
    // put.
    for (int y = 0; y < _height / 2; ++y) {
        std::swap_ranges(_pixels.begin() + static_cast<long>(y) * _width,
                         _pixels.begin() + static_cast<long>(y + 1) * _width,
                         _pixels.begin() + static_cast<long>(_height - 1 - y) * _width);
    }
}

Bitmap Bitmap::Placeholder(int size) {
    Bitmap b(size, size);
    // Cells are 4 pixels wide: x = 3, y = 0 sums to 0 and is dark, x = 4 sums to 1 and is magenta.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            b.Set(x, y, ((x / 4 + y / 4) % 2) ? Rgba8{255, 0, 255, 255} : Rgba8{40, 0, 40, 255});
    return b;
}

Bitmap Bitmap::Load(const std::string& path, std::string* error) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb expand every file to RGBA, which the copy below relies on; n receives
    // the file's own channel count.
    stbi_uc* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!px) {
        if (error)
            *error = "cannot read image '" + path +
                     "': " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return {};
    }
    Bitmap b(w, h);
    std::copy(px, px + static_cast<size_t>(w) * h * 4, b.data());
    stbi_image_free(px);
    return b;
}

bool Bitmap::SavePng(const std::string& path) const {
    if (empty()) return false;
    return stbi_write_png(path.c_str(), _width, _height, 4, data(), _width * 4) != 0;
}

}  // namespace engine
