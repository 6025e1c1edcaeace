/*
 * Owns one GL texture that is either filled from a bitmap or allocated empty and then filled by
 * regions. The GL name is created on first use and kept when the storage is replaced, so ids held
 * elsewhere stay valid. Uploading, allocating and updating all rebind the texture on whichever
 * unit is active.
 */
#include "engine/render/Texture.h"

#include "engine/render/Gl.h"

namespace engine {

Texture::~Texture() {
    if (_id) glDeleteTextures(1, &_id);
}

void Texture::Upload(const Bitmap& bitmap, bool mipmaps, bool repeat) {
    if (!_id) glGenTextures(1, &_id);
    _width = bitmap.width();
    _height = bitmap.height();
    _format = Format::Rgba8;
    glBindTexture(GL_TEXTURE_2D, _id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.data());
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        // GL's default minifying filter expects mipmaps; without this the texture would be
        // incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
}

void Texture::Allocate(int width, int height, Format format) {
    if (!_id) glGenTextures(1, &_id);
    _width = width;
    _height = height;
    _format = format;
    glBindTexture(GL_TEXTURE_2D, _id);
    // Null data leaves the texels undefined until UpdateRegion writes them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (format == Format::R8)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

void Texture::UpdateRegion(int x, int y, int w, int h, const void* pixels) {
    if (!_id || w <= 0 || h <= 0) return;
    glBindTexture(GL_TEXTURE_2D, _id);
    // Rows are tightly packed. With GL's default alignment of 4, a 5-texel R8 row would be read as
    // 8 bytes and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, _format == Format::R8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels);
}

void Texture::Bind(int unit) const {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, _id);
}

}  // namespace engine
