/*
 * Draws batched UI triangles with OpenGL through one shader program, which Init must build before
 * anything appears. Screen canvases go through Draw, which keeps a vertex buffer per canvas and
 * refills it only when the mesh changed. World canvases go through DrawWorld, which merges their
 * meshes by texture into one shared indexed buffer on every call. Both paths get textures from
 * TextureFor, whose cache is keyed by sprite or font pointer, so entries of retired sprites are
 * dropped before any lookup.
 */
#include "engine/ui/UiRenderer.h"

#include <algorithm>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Gl.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/Sprite.h"

namespace engine {

namespace {

// Adding 0.5 before the cast rounds the float mode to the nearest integer, so 0.9999 still becomes
// 1; flat keeps it from being interpolated across the triangle.
const char* const kVertex = R"(
layout(location = 0) in vec3 aPos;  // z = 0 for canvas units (two components given)
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
flat out int vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = int(aMode + 0.5);
    gl_Position = uProj * vec4(aPos, 1.0);
}
)";

// Mode 2 uses only the red channel, as coverage for the vertex colour, which suits the one-channel
// font textures. Mode 1 tints first and then turns the result grey by luma, so pure red becomes
// 0.299 in all three channels and alpha is kept.
const char* const kFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in int vMode;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    if (vMode == 2) {
        fragColor = vec4(vColor.rgb, vColor.a * t.r);
    } else {
        vec4 c = t * vColor;
        if (vMode == 1) {
            float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
            c.rgb = vec3(g);
        }
        fragColor = c;
    }
}
)";

}  // namespace

// Makes GL calls, so the context must still be current here.
UiRenderer::~UiRenderer() {
    for (auto& [canvas, b] : _buffers) {
        glDeleteVertexArrays(1, &b.vao);
        glDeleteBuffers(1, &b.vbo);
    }
    // The index buffer is created together with this vertex array, so one check covers all three
    // names.
    if (_world.vao) {
        glDeleteVertexArrays(1, &_world.vao);
        glDeleteBuffers(1, &_world.vbo);
        glDeleteBuffers(1, &_worldIbo);
    }
}

// Records the vertex layout in the bound vertex array, reading from the bound GL_ARRAY_BUFFER; the
// caller binds both first. The vertex passed to the lambda only supplies its type.
void UiRenderer::PointAttributes(bool worldSpace) {
    auto attributes = [](auto vertex) {
        using V = decltype(vertex);
        glEnableVertexAttribArray(0);
        // The component count follows from the type: 2 floats for a canvas vertex, 3 for a world
        // vertex.
        glVertexAttribPointer(0, sizeof(V::position) / sizeof(float), GL_FLOAT, GL_FALSE, sizeof(V),
                              reinterpret_cast<void*>(offsetof(V, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(V),
                              reinterpret_cast<void*>(offsetof(V, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(V),
                              reinterpret_cast<void*>(offsetof(V, mode)));
    };
    if (worldSpace)
        attributes(WorldVertex{});
    else
        attributes(UiVertex{});
}

UiRenderer::Buffers& UiRenderer::BuffersFor(const void* canvas) {
    Buffers& b = _buffers[canvas];
    // A new map entry has vao 0, which marks it as not created yet.
    if (b.vao != 0) return b;
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    PointAttributes(false);
    return b;
}

// Unknown canvases are ignored. If the same pointer is drawn again later, Draw finds no entry,
// creates new buffers and uploads the mesh even when it is reported unchanged.
void UiRenderer::Forget(const void* canvas) {
    auto it = _buffers.find(canvas);
    if (it == _buffers.end()) return;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    _buffers.erase(it);
}

Matrix4 UiRenderer::ScreenProjection(float scale, int width, int height) {
    // Mesh positions are in canvas units, so the pixel size is divided by the scale: 1920x1080 at
    // scale 2 spans 960x540 units, with the origin at the bottom left.
    const float w = static_cast<float>(width) / scale, h = static_cast<float>(height) / scale;
    return glm::orthoRH_NO(0.0f, w, 0.0f, h, -1.0f, 1.0f);
}

bool UiRenderer::Init(std::string* error) {
    if (_ready) return true;
    // On failure _ready stays false, so both draw methods return 0 and Init may be called again.
    if (!_program.Build(kVertex, kFragment, error)) return false;
    // One white texel lets untextured batches use the same shader: white times the vertex colour
    // is the vertex colour.
    _white.Upload(Bitmap(1, 1, {255, 255, 255, 255}), false);
    _ready = true;
    return true;
}

Texture* UiRenderer::TextureFor(const void* key, const std::unordered_map<const void*, FontAtlas*>& fonts) {
    if (!key) return &_white;
    auto& slot = _textures[key];
    // Fonts must be checked first, because a key not found among them is cast to a Sprite below.
    if (auto f = fonts.find(key); f != fonts.end()) {
        FontAtlas* font = f->second;
        if (!slot) {
            slot = std::make_unique<Texture>();
            slot->Allocate(FontAtlas::kSize, FontAtlas::kSize, Texture::Format::R8);
            slot->UpdateRegion(0, 0, FontAtlas::kSize, FontAtlas::kSize, font->pixels());
            font->MarkUploaded();
        } else if (font->dirty()) {
            // The whole atlas is sent again, not just the new glyphs, and the dirty mark is
            // cleared so later batches skip the upload.
            slot->UpdateRegion(0, 0, FontAtlas::kSize, FontAtlas::kSize, font->pixels());
            font->MarkUploaded();
        }
        return slot.get();
    }
    // A sprite's bitmap is uploaded once and then reused until the sprite is retired.
    if (!slot) {
        slot = std::make_unique<Texture>();
        slot->Upload(static_cast<const Sprite*>(key)->bitmap(), true);
    }
    return slot.get();
}

int UiRenderer::Draw(const void* canvas, const UiMesh& mesh, bool changed, const Matrix4& projection,
                     int width, int height, const std::unordered_map<const void*, FontAtlas*>& fonts) {
    // Textures of sprites that are gone: freed before a new sprite can take the same address.
    for (const Sprite* gone : Sprite::TakeRetired()) _textures.erase(gone);
    if (!_ready || mesh.vertices().empty()) return 0;
    // Must be tested before BuffersFor, which inserts the entry. A fresh buffer has no storage, so
    // it needs the upload even if the mesh did not change.
    const bool fresh = _buffers.find(canvas) == _buffers.end();
    Buffers& b = BuffersFor(canvas);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    if (changed || fresh)
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(UiVertex)),
                     mesh.vertices().data(), GL_DYNAMIC_DRAW);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that blending over an opaque target keeps it opaque: source
    // alpha 0.5 over 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _program.Use();
    _program.Set("uProj", projection);
    _program.Set("uTexture", 0);
    int calls = 0;
    // With the depth test off, batch order decides what covers what.
    for (const UiBatch& batch : mesh.batches()) {
        TextureFor(batch.texture, fonts)->Bind(0);
        glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
        ++calls;
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    return calls;
}

int UiRenderer::DrawWorld(std::span<const UiWorldCanvas> canvases, const Matrix4& viewProjection, int width,
                          int height, const std::unordered_map<const void*, FontAtlas*>& fonts) {
    for (const Sprite* gone : Sprite::TakeRetired()) _textures.erase(gone);
    if (!_ready) return 0;
    // Groups are emptied but kept, so their vectors' capacity is reused from call to call.
    for (WorldGroup& g : _worldGroups) {
        g.vertices.clear();
        g.indices.clear();
    }
    for (const UiWorldCanvas& c : canvases) {
        const std::vector<UiVertex>& vertices = c.mesh->vertices();
        for (const UiBatch& batch : c.mesh->batches()) {
            auto group = std::find_if(_worldGroups.begin(), _worldGroups.end(),
                                      [&](const WorldGroup& g) { return g.texture == batch.texture; });
            if (group == _worldGroups.end()) group = _worldGroups.insert(_worldGroups.end(), {batch.texture});
            // Indexed: a corner shared with one of the last few corners (the two triangles of a
            // quad) is shaded once, and the rasteriser's clipping of a draw that reaches past the
            // screen stays within the few vertices around it instead of the whole buffer.
            for (int i = batch.first; i < batch.first + batch.count; ++i) {
                const UiVertex& v = vertices[static_cast<size_t>(i)];
                int reuse = -1;
                // Every corner pushes exactly one index, so the index `back` places from the end
                // belongs to corner i - back. The batch.first bound keeps this true, since earlier
                // entries may come from another batch. Corners A B C A C D give indices 0 1 2 0 2
                // 3 with four vertices stored.
                for (int back = 1; back <= 3 && i - back >= batch.first && reuse < 0; ++back)
                    if (const UiVertex& w = vertices[static_cast<size_t>(i - back)];
                        w.position == v.position && w.uv == v.uv && w.color == v.color && w.mode == v.mode)
                        reuse = static_cast<int>(group->indices[group->indices.size() - back]);
                if (reuse >= 0) {
                    group->indices.push_back(static_cast<uint32_t>(reuse));
                    continue;
                }
                // Transforming here lets canvases with different matrices share one draw call.
                // There is no division by w, so the matrix must be affine.
                const Vector3 world(c.canvasToWorld * Vector4(v.position, 0.0f, 1.0f));
                group->indices.push_back(static_cast<uint32_t>(group->vertices.size()));
                group->vertices.push_back({world, v.uv, v.color, v.mode});
            }
        }
    }
    // Groups of textures no longer drawn go (a sprite's address may be taken by a new one).
    std::erase_if(_worldGroups, [](const WorldGroup& g) { return g.vertices.empty(); });
    _worldVertices.clear();
    _worldIndices.clear();
    for (const WorldGroup& g : _worldGroups) {
        const auto base = static_cast<uint32_t>(_worldVertices.size());
        _worldVertices.insert(_worldVertices.end(), g.vertices.begin(), g.vertices.end());
        // Group indices start at 0, so they are shifted by the vertices already merged: after a
        // group of 4, index 0 becomes 4.
        for (uint32_t index : g.indices) _worldIndices.push_back(base + index);
    }
    if (_worldVertices.empty()) return 0;
    if (_world.vao == 0) {
        glGenVertexArrays(1, &_world.vao);
        glGenBuffers(1, &_world.vbo);
        glGenBuffers(1, &_worldIbo);
        glBindVertexArray(_world.vao);
        glBindBuffer(GL_ARRAY_BUFFER, _world.vbo);
        PointAttributes(true);
        // The vertex array remembers this binding, so it must be bound at this point; later calls
        // get the index buffer back just by binding the array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _worldIbo);
    }
    glBindVertexArray(_world.vao);
    // Unlike the index buffer, this binding is not part of the vertex array and must be set before
    // the upload.
    glBindBuffer(GL_ARRAY_BUFFER, _world.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_worldVertices.size() * sizeof(WorldVertex)),
                 _worldVertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_worldIndices.size() * sizeof(uint32_t)),
                 _worldIndices.data(), GL_STREAM_DRAW);
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Scene depth still hides the canvases, but they write none themselves, so transparent pixels
    // do not block what is drawn after them.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _program.Use();
    _program.Set("uProj", viewProjection);
    _program.Set("uTexture", 0);
    int calls = 0;
    size_t first = 0;
    for (const WorldGroup& g : _worldGroups) {
        TextureFor(g.texture, fonts)->Bind(0);
        // The last argument is a byte offset into the index buffer: after a group of 6 indices the
        // next one starts at byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g.indices.size()), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(first * sizeof(uint32_t)));
        first += g.indices.size();
        ++calls;
    }
    glDisable(GL_BLEND);
    // Depth writes must come back on, since glClear also obeys the mask and would leave the depth
    // buffer uncleared.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    return calls;
}

}  // namespace engine
