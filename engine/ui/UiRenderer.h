// Draws a built UiMesh with GL: one program whose vertex mode picks image, greyscale image or
// glyph coverage, and one draw call per texture batch. Sprite textures are created the first time
// a sprite is drawn; the font atlas is re-uploaded when it gained glyphs.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiMesh.h"

namespace engine {

class FontAtlas;
class Sprite;

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool Init(std::string* error);
    bool ready() const { return _ready; }
    // Uploads the vertices (only when `changed`) and draws them over the bound framebuffer.
    // `scale` is window pixels per canvas unit; the window is `width` x `height` pixels.
    // Batch textures are Sprite or FontAtlas pointers: `fonts` tells which ones are fonts.
    int Draw(const UiMesh& mesh, bool changed, float scale, int width, int height,
             const std::unordered_map<const void*, FontAtlas*>& fonts);

private:
    Texture* TextureFor(const void* key, const std::unordered_map<const void*, FontAtlas*>& fonts);

    bool _ready = false;
    ShaderProgram _program;
    unsigned _vao = 0, _vbo = 0;
    Texture _white;
    std::unordered_map<const void*, std::unique_ptr<Texture>> _textures;
};

}  // namespace engine
