// The 3D pass: a directional light with a shadow map, lit and unlit instanced surfaces, a sky
// gradient with distance fog, and blended effects (particles, lines, trails).
//
// Use: BeginFrame(), then Draw* calls for everything visible, then Render() once. Nothing drawn
// is kept between frames.
//
// Decisions:
// - Draws are batched by (mesh, shader, texture, grid, blending); the colour and the model
//   matrix travel per instance, so renderers with their own material copies (team colours, dead
//   bodies) still share one draw call. Hundreds of mannequins cost a handful of calls.
// - Opaque batches first, then blended surfaces, then effects, all with depth test; blended
//   things do not write depth and are not sorted (they are small and mostly additive looking).
// - Effects (particle quads, line and trail ribbons) are expanded on the CPU into one vertex
//   buffer facing the camera: one draw call for all of them.
// - Level of detail: the main pass picks the coarsest mesh whose outline stays within a pixel at
//   the part's size on screen (DetailForScreenRadius), the shadow pass the same by the part's size
//   in shadow texels but never finer than the proxy (a few segments; facets do not show in a
//   filtered shadow). A software rasteriser pays mostly per vertex and per triangle. A part of a
//   figure small on screen may ask for coarser still, or to be left out when tiny (PartDetail).
// - Small opaque untextured lit parts (the figures of a crowd: thousands of parts of a few dozen
//   vertices) skip instancing: their vertices go into world space on the CPU, into one stream drawn
//   in a few large draws, the shadow casters likewise. A software rasteriser pays a fixed cost per
//   instance (one run of its vertex pipeline each) that outweighs a part's own vertices; the stream's
//   vertex stage has no matrix and no texture coordinates.
// - Culling on the CPU: a mesh whose bounding sphere lies outside the camera's view volume skips
//   the main pass, a caster outside the light's volume the shadow pass. Off-screen casters still
//   cast, as their shadows may fall into view.
// - The shadow map covers a square around the point the camera looks at; its size follows
//   LightSetup::shadowDistance, and its centre snaps to whole texels so shadows do not crawl.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/CameraMath.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/Material.h"
#include "engine/render/Primitives.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureCache.h"

namespace engine {

struct LightSetup {
    Vector3 direction = glm::normalize(Vector3(-0.35f, -1.0f, 0.45f));  // the way the light travels
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 0.8f;
    float shadowStrength = 0.65f;  // 0 = no shadows, 1 = black shadows
    float shadowDistance = 40.0f;  // metres covered by the shadow map around the view centre
    Color ambientSky{0.5f, 0.55f, 0.65f, 1.0f};
    Color ambientGround{0.3f, 0.28f, 0.25f, 1.0f};
};

struct EnvironmentSetup {
    bool sky = true;  // gradient sky; otherwise the camera's clear colour
    Color clearColor{0.45f, 0.65f, 0.9f, 1.0f};
    Color skyTop{0.28f, 0.52f, 0.88f, 1.0f};
    Color skyHorizon{0.78f, 0.87f, 0.95f, 1.0f};
    Color skyGround{0.55f, 0.6f, 0.5f, 1.0f};
    bool fog = true;
    Color fogColor{0.78f, 0.87f, 0.95f, 1.0f};
    float fogStart = 35.0f;  // metres from the camera
    float fogEnd = 140.0f;
};

struct RibbonPoint {
    Vector3 position;
    float width = 0.1f;  // metres
    Color color = Color::White();
};

// How much coarser than its own size picks a part is drawn (the part's figure is small on screen).
struct PartDetail {
    int bias = 0;               // round parts this many detail levels coarser, at most the coarsest
    float skipBelowPixels = 0;  // left out of the main pass when its bounding sphere is smaller across
};

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;  // surface instances drawn in the main pass
    int effectQuads = 0;
    int shadowCasters = 0;
    long long triangles = 0;        // main pass, surfaces
    long long shadowTriangles = 0;  // shadow pass
};

class Renderer3D {
public:
    Renderer3D();
    ~Renderer3D();
    Renderer3D(const Renderer3D&) = delete;
    Renderer3D& operator=(const Renderer3D&) = delete;

    // Compiles the programs and uploads the primitive meshes; needs a current GL context.
    bool Init(std::string* error);
    bool ready() const { return _ready; }

    void BeginFrame();
    // `material` must stay alive until Render().
    void DrawMesh(MeshKind mesh, const Material& material, const Matrix4& model, bool castShadows = true,
                  PartDetail detail = {});
    // Only into the shadow map: a cheap stand-in casting the shadow of finer parts that do not cast.
    void DrawShadowCaster(MeshKind mesh, const Matrix4& model);
    // A camera-facing soft disc, `size` metres across.
    void DrawParticle(const Vector3& position, float size, const Color& color);
    // A camera-facing ribbon through the points (at least two).
    void DrawRibbon(std::span<const RibbonPoint> points);

    // Draws into the currently bound framebuffer, `view.width` x `view.height` pixels.
    void Render(const CameraView& view, const LightSetup* light, const EnvironmentSetup& env);

    const RenderStats& stats() const { return _stats; }
    TextureCache& textures() { return _textures; }

private:
    struct Item {
        MeshKind mesh;
        const Material* material;
        Texture* texture;
        Matrix4 model;
        bool castShadows;
        bool onScreen;      // false: shadow map only
        MeshDetail detail;  // main-pass mesh, from the size on screen; the shadow pass's in _casters
        PartDetail coarser;
    };
    struct Bounds {  // a mesh's bounding sphere in its own space
        Vector3 centre{0, 0, 0};
        float radius = 0;
    };
    struct EffectVertex {
        Vector3 position;
        Vector2 uv;
        Vector4 color;
    };
    struct Particle {
        Vector3 position;
        float size;
        Color color;
    };
    struct StreamVertex {  // world space
        Vector3 position;
        Vector3 normal;
        uint32_t color;  // RGBA8
    };
    struct Stream {  // the streamed parts of one pass: vertices, triangles and the draws over them
        std::vector<Item> items;
        std::vector<uint32_t> indices;
        std::vector<size_t> drawEnds;  // index count at the end of each draw
        unsigned vao = 0, vbo = 0, ibo = 0;
        size_t vboBytes = 0, iboBytes = 0;  // storage of the GL buffers
    };

    // The phases of Render, in order.
    Matrix4 LightViewProjection(const CameraView& view, const LightSetup& light) const;
    // `texelsPerMetre`: of the shadow map, for the casters' detail.
    void CullAndPickDetail(const CameraView& view, const Matrix4& lightViewProj, bool shadows,
                           float texelsPerMetre);
    void SortAndUpload();
    // Whether a visible item goes into the main pass's stream rather than an instanced batch.
    bool Streams(const Item& it) const;
    void BuildStreams();
    static void DrawStream(const Stream& stream, RenderStats& stats, bool shadow);
    void RenderShadows(const Matrix4& lightViewProj, size_t casterStart, size_t casterCount);
    void RenderMainPass(int target, const CameraView& view, const LightSetup* light,
                        const EnvironmentSetup& env, const Matrix4& lightViewProj);
    void DrawSky(const CameraView& view, const EnvironmentSetup& env);
    void RenderEffects(const CameraView& view, const EnvironmentSetup& env);
    void BuildEffects(const CameraView& view);
    void SetSurfaceUniforms(ShaderProgram& p, const CameraView& view, const LightSetup* light,
                            const EnvironmentSetup& env, const Matrix4& lightViewProj);

    bool _ready = false;
    ShaderProgram _lit, _unlit, _shadow, _sky, _effect, _streamLit, _streamShadow;
    static constexpr int kDetails = 4;                                                   // MeshDetail values
    std::unique_ptr<GpuMesh> _meshes[kDetails][static_cast<int>(MeshKind::Count)];       // textured
    std::unique_ptr<GpuMesh> _plainMeshes[kDetails][static_cast<int>(MeshKind::Count)];  // no seams
    std::unique_ptr<GpuMesh> _shadowMeshes[kDetails]
                                          [static_cast<int>(MeshKind::Count)];  // Proxy, Tiny; positions
    Bounds _bounds[static_cast<int>(MeshKind::Count)];
    MeshData _plainData[kDetails][static_cast<int>(MeshKind::Count)];   // of _plainMeshes, for streams
    MeshData _shadowData[kDetails][static_cast<int>(MeshKind::Count)];  // of _shadowMeshes
    Stream _mainStream, _casterStream;
    std::vector<StreamVertex> _streamVertices;
    std::vector<Vector3> _shadowVertices;
    unsigned _instanceBuffer = 0;
    unsigned _effectVao = 0, _effectVbo = 0;
    unsigned _skyVao = 0;
    unsigned _shadowFbo = 0, _shadowTex = 0;
    int _shadowSize = 1024;
    TextureCache _textures;

    std::vector<Item> _items;    // as drawn
    std::vector<Item> _batch;    // visible items in batch order, then the shadow casters by mesh
    std::vector<Item> _casters;  // scratch
    size_t _mainCount = 0;       // _batch's main-pass items (the casters follow)
    std::vector<Particle> _particles;
    std::vector<RibbonPoint> _ribbonPoints;
    std::vector<std::pair<size_t, size_t>> _ribbons;  // (first, count) into _ribbonPoints
    std::vector<GpuMesh::Instance> _instances;
    std::vector<EffectVertex> _effectVertices;
    RenderStats _stats;
};

}  // namespace engine
