// A 2D GL texture (RGBA8, or R8 for glyph atlases). Linear filtering with clamped edges; mipmaps
// for RGBA images so small sprites and far ground textures do not shimmer.
#pragma once

#include "engine/render/Bitmap.h"

namespace engine {

class Texture {
public:
    enum class Format { Rgba8, R8 };

    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    void Upload(const Bitmap& bitmap, bool mipmaps = true, bool repeat = false);
    // Allocates (or reallocates) an empty texture of the given format.
    void Allocate(int width, int height, Format format);
    // Replaces a region; `pixels` holds w*h texels of the texture's format, rows top to bottom.
    void UpdateRegion(int x, int y, int w, int h, const void* pixels);
    void Bind(int unit) const;

    unsigned id() const { return _id; }
    int width() const { return _width; }
    int height() const { return _height; }
    bool valid() const { return _id != 0; }

private:
    unsigned _id = 0;
    int _width = 0;
    int _height = 0;
    Format _format = Format::Rgba8;
};

}  // namespace engine
