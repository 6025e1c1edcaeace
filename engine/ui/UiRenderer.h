// Draws a built UiMesh with GL: one program whose vertex mode picks image, greyscale image or
// glyph coverage, and one draw call per texture batch. Sprite textures are created the first time
// a sprite is drawn; the font atlas is re-uploaded when it gained glyphs. Each screen-space canvas
// keeps its own vertex buffer, so a canvas whose mesh did not change draws without an upload.
//
// World-space canvases (a bar over every unit of a battle) are drawn together: their vertices go
// into world space on the CPU, into one indexed buffer grouped by texture (a quad's shared corners
// once), and each texture is one draw call however many canvases use it; canvases out of the
// camera's view are left out by UiModule. Within a texture the canvases keep the order given (farthest
// first, so nearer ones blend over farther ones); across textures the order is that of each
// texture's first use.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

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
    // Uploads the vertices of a screen-space canvas into `canvas`'s buffer (only when `changed`, or
    // the first time) and draws them over the bound framebuffer, canvas units through `projection`
    // (ScreenProjection). The window is `width` x `height` pixels. Batch textures are Sprite or
    // FontAtlas pointers: `fonts` tells which ones are fonts.
    int Draw(const void* canvas, const UiMesh& mesh, bool changed, const Matrix4& projection, int width,
             int height, const std::unordered_map<const void*, FontAtlas*>& fonts);
    // Draws world-space canvases (in the order given) through `viewProjection`, hidden behind
    // nearer scene geometry without writing depth; returns the draw calls made.
    int DrawWorld(std::span<const UiWorldCanvas> canvases, const Matrix4& viewProjection, int width,
                  int height, const std::unordered_map<const void*, FontAtlas*>& fonts);
    // Frees the buffer of a canvas that is gone.
    void Forget(const void* canvas);
    // Sprite and font textures held now (a sprite's is freed once the sprite is gone).
    int textureCount() const { return static_cast<int>(_textures.size()); }
    // The orthographic projection of a screen-space canvas: `scale` window pixels per canvas unit.
    static Matrix4 ScreenProjection(float scale, int width, int height);

private:
    Texture* TextureFor(const void* key, const std::unordered_map<const void*, FontAtlas*>& fonts);

    struct Buffers {
        unsigned vao = 0, vbo = 0;
    };
    Buffers& BuffersFor(const void* canvas);
    // Vertex attributes 0..3 of the bound vertex array over the bound buffer; `worldSpace`
    // positions are three floats, canvas positions two.
    static void PointAttributes(bool worldSpace);

    struct WorldVertex {
        Vector3 position;
        Vector2 uv;
        Vector4 color;
        float mode;
    };
    struct WorldGroup {  // the world-space vertices of one texture
        const void* texture;
        std::vector<WorldVertex> vertices;
        std::vector<uint32_t> indices;  // into vertices
    };
    std::vector<WorldGroup> _worldGroups;  // kept between frames for their storage
    std::vector<WorldVertex> _worldVertices;
    std::vector<uint32_t> _worldIndices;
    Buffers _world;
    unsigned _worldIbo = 0;

    bool _ready = false;
    ShaderProgram _program;
    std::unordered_map<const void*, Buffers> _buffers;
    Texture _white;
    std::unordered_map<const void*, std::unique_ptr<Texture>> _textures;
};

}  // namespace engine
