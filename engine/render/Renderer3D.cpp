/*
 * Collects a frame's meshes, shadow casters, particles and ribbons, then draws them all in Render.
 * Callers go through BeginFrame, the Draw calls and Render in that order, after Init has succeeded
 * once. Render culls and picks detail, sorts and uploads, builds the streams, then draws shadows,
 * surfaces, sky and effects. Small untextured lit meshes are transformed on the CPU and merged
 * into streams, while the rest become instanced batches. _batch and the instance buffer share one
 * order, main items first and casters after them, so both passes address instances by index range.
 */
#include "engine/render/Renderer3D.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <tuple>

#include "engine/render/BuiltinShaders.h"
#include "engine/render/Frustum.h"
#include "engine/render/Gl.h"

namespace engine {

namespace {

// Half the side of the square the shadow map covers, in shadow distances.
constexpr float kShadowHalfWidth = 0.6f;

// Meshes of at most this many vertices are streamed (see the header); every primitive but a fine
// sphere is.
constexpr size_t kStreamMaxVertices = 160;
// A stream is drawn in pieces of about this many triangles or an eighth of it, whichever is more,
// flushed after each: the rasteriser's threads shade one while this thread prepares the next.
constexpr size_t kStreamDrawTriangles = 4096;

// Red goes into the lowest byte, so in little-endian memory the bytes lie as r, g, b, a, the order
// the stream's colour attribute reads. (1, 0.5, 0, 1) gives 255, 128, 0, 255, or 0xFF0080FF.
uint32_t PackColor(const Color& c) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(math::Clamp01(v) * 255.0f)); };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

// Sort key of a batch: items that compare equal here share one instanced draw.
auto BatchKey(const Material& m, MeshKind mesh, MeshDetail detail, const Texture* tex) {
    // Transparency comes first and false sorts before true, so all opaque batches precede the
    // blended ones; RenderMainPass relies on that. Grid and uv values are set as uniforms and so
    // must match within a batch. The surface colour is left out because it travels with each
    // instance.
    return std::make_tuple(m.transparent(), static_cast<int>(m.shader), static_cast<int>(mesh),
                           static_cast<int>(detail), tex, m.gridSpacing, m.gridColor.r, m.gridColor.g,
                           m.gridColor.b, m.gridColor.a, m.uvScale.x, m.uvScale.y);
}

}  // namespace

Renderer3D::Renderer3D() = default;

// Must run while the GL context that Init used is still current.
Renderer3D::~Renderer3D() {
    if (!_ready) return;
    glDeleteBuffers(1, &_instanceBuffer);
    glDeleteBuffers(1, &_effectVbo);
    glDeleteVertexArrays(1, &_effectVao);
    glDeleteVertexArrays(1, &_skyVao);
    for (Stream* st : {&_mainStream, &_casterStream}) {
        glDeleteVertexArrays(1, &st->vao);
        glDeleteBuffers(1, &st->vbo);
        glDeleteBuffers(1, &st->ibo);
    }
    glDeleteFramebuffers(1, &_shadowFbo);
    glDeleteTextures(1, &_shadowTex);
}

// _ready is set only at the very end, once every GL object exists, and Render refuses to draw
// before that. A repeated call after success returns at once.
bool Renderer3D::Init(std::string* error) {
    if (_ready) return true;
    std::string err;
    // Names the program that failed in the error. The || chain below stops at the first failure,
    // so err belongs to that program.
    auto build = [&](ShaderProgram& p, const char* vs, const char* fs, const char* what) {
        if (p.Build(vs, fs, &err)) return true;
        if (error) *error = std::string(what) + " program: " + err;
        return false;
    };
    if (!build(_lit, shaders::kSurfaceVertex, shaders::kLitFragment, "lit") ||
        !build(_unlit, shaders::kSurfaceVertex, shaders::kUnlitFragment, "unlit") ||
        !build(_shadow, shaders::kShadowVertex, shaders::kShadowFragment, "shadow") ||
        !build(_sky, shaders::kSkyVertex, shaders::kSkyFragment, "sky") ||
        !build(_effect, shaders::kEffectVertex, shaders::kEffectFragment, "effect") ||
        !build(_streamLit, shaders::kStreamVertex, shaders::kLitStreamFragment, "streamed lit") ||
        !build(_streamShadow, shaders::kShadowStreamVertex, shaders::kShadowFragment, "streamed shadow"))
        return false;

    glGenBuffers(1, &_instanceBuffer);
    for (int k = 0; k < static_cast<int>(MeshKind::Count); ++k) {
        for (int d = 0; d < kDetails; ++d) {
            // Each shape is kept in separate forms: as made, for textured batches, and merged, for
            // untextured ones. The merged data also stays in memory, because Streams counts its
            // vertices and BuildStreams copies them.
            const MeshData data = MakePrimitive(static_cast<MeshKind>(k), static_cast<MeshDetail>(d));
            _meshes[d][k] = std::make_unique<GpuMesh>();
            _meshes[d][k]->Upload(data, _instanceBuffer);
            _plainData[d][k] = MergeVertices(data, false);
            _plainMeshes[d][k] = std::make_unique<GpuMesh>();
            _plainMeshes[d][k]->Upload(_plainData[d][k], _instanceBuffer);
            // Finer levels get no shadow mesh. CullAndPickDetail raises a caster's detail to at
            // least Proxy, so the empty slots are not looked up; changing one place means changing
            // the other.
            if (static_cast<MeshDetail>(d) >= MeshDetail::Proxy) {
                _shadowData[d][k] = MergeVertices(
                    MakeShadowPrimitive(static_cast<MeshKind>(k), static_cast<MeshDetail>(d)), true);
                _shadowMeshes[d][k] = std::make_unique<GpuMesh>();
                _shadowMeshes[d][k]->Upload(_shadowData[d][k], _instanceBuffer);
            }
            // Bounds come from the first detail level alone and serve for all of them. The sphere
            // encloses the bounding box: a mesh spanning 1 x 1 x 1 gets radius 0.866, half the
            // box's diagonal.
            if (d != 0) continue;
            _bounds[k].centre = (data.BoundsMin() + data.BoundsMax()) * 0.5f;
            _bounds[k].radius = glm::length(data.BoundsMax() - data.BoundsMin()) * 0.5f;
        }
    }

    for (Stream* st : {&_mainStream, &_casterStream}) {
        glGenVertexArrays(1, &st->vao);
        glGenBuffers(1, &st->vbo);
        glGenBuffers(1, &st->ibo);
        // The vertex array records the index buffer binding as well as the attributes, so it has
        // to be bound before the buffers.
        glBindVertexArray(st->vao);
        glBindBuffer(GL_ARRAY_BUFFER, st->vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, st->ibo);
        glEnableVertexAttribArray(0);
        // The shadow stream carries bare positions, tightly packed.
        if (st == &_casterStream) {
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
            continue;
        }
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                              reinterpret_cast<void*>(offsetof(StreamVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                              reinterpret_cast<void*>(offsetof(StreamVertex, normal)));
        glEnableVertexAttribArray(2);
        // GL_TRUE turns the bytes PackColor wrote back into 0..1 values for the shader.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(StreamVertex),
                              reinterpret_cast<void*>(offsetof(StreamVertex, color)));
    }
    glGenVertexArrays(1, &_effectVao);
    glGenBuffers(1, &_effectVbo);
    glBindVertexArray(_effectVao);
    glBindBuffer(GL_ARRAY_BUFFER, _effectVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                          reinterpret_cast<void*>(offsetof(EffectVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                          reinterpret_cast<void*>(offsetof(EffectVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                          reinterpret_cast<void*>(offsetof(EffectVertex, color)));
    // Left without attributes: the sky draw reads no vertex data, but a core profile still demands
    // a bound vertex array.
    glGenVertexArrays(1, &_skyVao);
    glBindVertexArray(0);

    glGenTextures(1, &_shadowTex);
    glBindTexture(GL_TEXTURE_2D, _shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _shadowSize, _shadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes shadow samplers return the result of comparing a reference depth with the stored one,
    // instead of the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &_shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTex, 0);
    // There is no colour attachment, so drawing and reading colour are turned off. The setting
    // belongs to this framebuffer object and leaves the default one alone.
    const GLenum noColour = GL_NONE;
    glDrawBuffers(1, &noColour);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        if (error) *error = "shadow framebuffer incomplete";
        return false;
    }
    _ready = true;
    return true;
}

// Render does not empty these lists, so without this call the previous frame's submissions would
// be drawn again. Clearing the vectors keeps their storage for the next frame.
void Renderer3D::BeginFrame() {
    _items.clear();
    _particles.clear();
    _ribbonPoints.clear();
    _ribbons.clear();
}

// Only the material's address is kept, so the material must stay alive until Render has finished.
// Count is not a shape and would index past the mesh tables. The Full detail stored here is
// provisional; CullAndPickDetail chooses the real one.
void Renderer3D::DrawMesh(MeshKind mesh, const Material& material, const Matrix4& model, bool castShadows,
                          PartDetail detail) {
    if (mesh == MeshKind::Count) return;
    Texture* tex = material.texture.empty() ? nullptr : _textures.Get(material.texture, true);
    _items.push_back(
        {mesh, &material, tex, model, castShadows && material.castShadows, true, MeshDetail::Full, detail});
}

void Renderer3D::DrawShadowCaster(MeshKind mesh, const Matrix4& model) {
    if (mesh == MeshKind::Count) return;
    // Static because the item stores a pointer to it that is read later, in Render. The false
    // after the caster flag is onScreen, which keeps the item out of the main pass.
    static const Material kCaster;
    _items.push_back({mesh, &kCaster, nullptr, model, true, false, MeshDetail::Full, {}});
}

void Renderer3D::DrawParticle(const Vector3& position, float size, const Color& color) {
    if (size <= 0 || color.a <= 0) return;
    _particles.push_back({position, size, color});
}

// The points are copied, so the caller may reuse its buffer at once, as DrawScene does with
// _scratch. Ribbons are stored as start and count because the shared array can move as it grows:
// ribbons of 3 and 5 points become (0, 3) and (3, 5).
void Renderer3D::DrawRibbon(std::span<const RibbonPoint> points) {
    if (points.size() < 2) return;
    _ribbons.emplace_back(_ribbonPoints.size(), points.size());
    _ribbonPoints.insert(_ribbonPoints.end(), points.begin(), points.end());
}

// Builds one triangle list for all effects, particles first and then ribbons, each in the order
// queued, so that a single draw call covers them.
void Renderer3D::BuildEffects(const CameraView& view) {
    _effectVertices.clear();
    const Vector3 right = view.rotation * Vector3(1, 0, 0);
    const Vector3 up = view.rotation * Vector3(0, 1, 0);
    // Takes the corners in order around the quad and splits it into triangles a-b-c and a-c-d.
    // That makes six vertices a quad, the number RenderEffects divides by.
    auto quad = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ua, Vector2 ub, Vector2 uc,
                    Vector2 ud, Vector4 ca, Vector4 cb, Vector4 cc, Vector4 cd) {
        _effectVertices.push_back({a, ua, ca});
        _effectVertices.push_back({b, ub, cb});
        _effectVertices.push_back({c, uc, cc});
        _effectVertices.push_back({a, ua, ca});
        _effectVertices.push_back({c, uc, cc});
        _effectVertices.push_back({d, ud, cd});
    };
    for (const auto& p : _particles) {
        // Half the size along the camera's right and up axes makes a square that faces the camera.
        const Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
        const Vector4 c(p.color.r, p.color.g, p.color.b, p.color.a);
        quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, {0, 0}, {1, 0},
             {1, 1}, {0, 1}, c, c, c, c);
    }
    // Ribbon uv stays near the centre of the particle disc (0.2..0.8 across) so edges are only
    // slightly softened.
    for (auto [first, count] : _ribbons) {
        const RibbonPoint* pts = &_ribbonPoints[first];
        std::vector<Vector3> side(count);
        for (size_t i = 0; i < count; ++i) {
            // The direction at a point runs from its predecessor to its successor, and the ends
            // use themselves for the missing neighbour. With three points, point 0 uses 1 - 0,
            // point 1 uses 2 - 0 and point 2 uses 2 - 1.
            const Vector3 prev = pts[i == 0 ? 0 : i - 1].position;
            const Vector3 next = pts[i + 1 < count ? i + 1 : i].position;
            Vector3 tangent = next - prev;
            const Vector3 toCam = view.position - pts[i].position;
            // Perpendicular to both the ribbon and the line of sight, so the strip turns its width
            // to the camera. The product vanishes where the ribbon points at the camera or has no
            // length; the camera's right axis then stands in, avoiding a division by zero.
            Vector3 s = glm::cross(tangent, toCam);
            const float len = glm::length(s);
            s = len > 1e-6f ? s / len : right;
            side[i] = s * (pts[i].width * 0.5f);
        }
        // Neighbouring segments share the same side vector at their common point, so the strip has
        // no gaps at bends.
        for (size_t i = 0; i + 1 < count; ++i) {
            const auto& a = pts[i];
            const auto& b = pts[i + 1];
            const Vector4 ca(a.color.r, a.color.g, a.color.b, a.color.a);
            const Vector4 cb(b.color.r, b.color.g, b.color.b, b.color.a);
            quad(a.position - side[i], a.position + side[i], b.position + side[i + 1],
                 b.position - side[i + 1], {0.2f, 0.5f}, {0.8f, 0.5f}, {0.8f, 0.5f}, {0.2f, 0.5f}, ca, ca, cb,
                 cb);
        }
    }
}

// Uniform values belong to a program, so this runs for each surface program used in the frame. It
// leaves p in use, and RenderMainPass counts on that when it sets further values on the streamed
// program.
void Renderer3D::SetSurfaceUniforms(ShaderProgram& p, const CameraView& view, const LightSetup* light,
                                    const EnvironmentSetup& env, const Matrix4& lightViewProj) {
    p.Use();
    p.Set("uViewProj", view.ViewProjection());
    p.Set("uLightViewProj", lightViewProj);
    p.Set("uCameraPos", view.position);
    p.Set("uFogColor", env.fogColor);
    p.Set("uFogRange", Vector2(env.fogStart, env.fogEnd));
    p.Set("uFogOn", env.fog ? 1.0f : 0.0f);
    p.Set("uTexture", 0);
    if (&p != &_unlit) {
        // Without a light the lit programs still need values: black at zero intensity, and a
        // direction with a length, since normalising a zero vector is undefined. The ambient
        // colours are those a LightSetup has by default.
        const LightSetup none{Vector3(0, -1, 0), Color::Black(), 0.0f, 0.0f};
        const LightSetup& l = light ? *light : none;
        p.Set("uLightDir", glm::normalize(l.direction));
        p.Set("uLightColor", Color(l.color.r, l.color.g, l.color.b, l.intensity));
        p.Set("uAmbientSky", l.ambientSky);
        p.Set("uAmbientGround", l.ambientGround);
        p.Set("uShadowStrength", light ? l.shadowStrength : 0.0f);
        p.Set("uShadowTexel", 1.0f / static_cast<float>(_shadowSize));
        // Texture unit 1, where RenderMainPass binds the shadow map; unit 0 is for the surface
        // texture.
        p.Set("uShadowMap", 1);
    }
}

// casterStart is where the casters begin in _batch and in the instance buffer. Each run of equal
// mesh and detail becomes one instanced draw, so the grouping done by SortAndUpload decides how
// many draws there are.
void Renderer3D::RenderShadows(const Matrix4& lightViewProj, size_t casterStart, size_t casterCount) {
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glViewport(0, 0, _shadowSize, _shadowSize);
    // Depth writes need the depth test on, and the mask may be off from the last blended draw.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Back faces only: half the triangles to rasterise, and the depth stored is the far side of
    // each caster, which keeps acne off lit surfaces. The light view is not mirrored, so front
    // faces are counter-clockwise here.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);
    _shadow.Use();
    _shadow.Set("uLightViewProj", lightViewProj);
    size_t i = 0;
    while (i < casterCount) {
        const auto mesh = _batch[casterStart + i].mesh;
        const auto detail = _batch[casterStart + i].detail;
        size_t j = i;
        while (j < casterCount && _batch[casterStart + j].mesh == mesh &&
               _batch[casterStart + j].detail == detail)
            ++j;
        const GpuMesh& gpu = *_shadowMeshes[static_cast<int>(detail)][static_cast<int>(mesh)];
        // The first argument is the position in the shared instance buffer, so it includes
        // casterStart, while i counts from the first caster.
        gpu.DrawInstanced(static_cast<int>(casterStart + i), static_cast<int>(j - i));
        _stats.shadowTriangles +=
            static_cast<long long>(gpu.indexCount() / 3) * static_cast<long long>(j - i);
        ++_stats.drawCalls;
        i = j;
    }
    if (!_casterStream.items.empty()) {
        _streamShadow.Use();
        _streamShadow.Set("uLightViewProj", lightViewProj);
        DrawStream(_casterStream, _stats, true);
    }
    glCullFace(GL_BACK);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// An orthographic box around a point ahead of the camera, brought down to height 0. With a shadow
// distance of 50 the point is 22.5 ahead before that, the box is 60 wide, the light's eye sits 100
// back along its direction and depth runs from 0.1 to 200.
Matrix4 Renderer3D::LightViewProjection(const CameraView& view, const LightSetup& light) const {
    const Vector3 dir = glm::normalize(light.direction);
    Vector3 centre = view.position + view.forward() * (light.shadowDistance * 0.45f);
    centre.y = 0.0f;
    // Looking almost straight up or down with Y as the up vector would make the view's side axis
    // vanish, so Z takes over near the vertical.
    const Vector3 up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    const float r = light.shadowDistance * kShadowHalfWidth;
    Matrix4 lightView = glm::lookAtRH(centre - dir * (light.shadowDistance * 2.0f), centre, up);
    // Snap the centre to whole shadow texels so the map does not shimmer as the camera moves.
    const float texel = 2.0f * r / static_cast<float>(_shadowSize);
    Vector4 c = lightView * Vector4(centre, 1.0f);
    lightView = glm::translate(Matrix4(1.0f), Vector3(std::round(c.x / texel) * texel - c.x,
                                                      std::round(c.y / texel) * texel - c.y, 0)) *
                lightView;
    return glm::orthoRH_NO(-r, r, -r, r, 0.1f, light.shadowDistance * 4.0f) * lightView;
}

// One item can end up in both passes, at a different detail in each. That works because push_back
// stores a copy, so setting it.detail again for the main pass leaves the caster's copy alone.
void Renderer3D::CullAndPickDetail(const CameraView& view, const Matrix4& lightViewProj, bool shadows,
                                   float texelsPerMetre) {
    // Items outside the camera's view volume skip the main pass and casters outside the light's
    // skip the shadow pass: llvmpipe would shade their vertices only to clip them away. Visible
    // items go into _batch, casters into _casters.
    const Frustum camera = Frustum::FromViewProjection(view.ViewProjection());
    const Frustum lightVolume = Frustum::FromViewProjection(lightViewProj);
    const float pixelsPerMetre = view.height * 0.5f / std::tan(view.fieldOfView * math::kDeg2Rad * 0.5f);
    const Vector3 forward = view.forward();
    _batch.clear();
    _casters.clear();
    _mainStream.items.clear();
    _casterStream.items.clear();
    for (Item& it : _items) {
        const Bounds& local = _bounds[static_cast<int>(it.mesh)];
        const Vector3 centre = Vector3(it.model * Vector4(local.centre, 1.0f));
        // The matrix columns are the scaled axes, so these are squared scales. With scale (1, 3,
        // 2) they are 1, 9 and 4, and the sphere's radius grows by the square root of 9, which is
        // 3. Taking the largest keeps the whole mesh inside.
        const float sx = glm::dot(Vector3(it.model[0]), Vector3(it.model[0]));
        const float sy = glm::dot(Vector3(it.model[1]), Vector3(it.model[1]));
        const float sz = glm::dot(Vector3(it.model[2]), Vector3(it.model[2]));
        const float radius = local.radius * std::sqrt(std::max({sx, sy, sz}));
        // Detail follows the radius of the round cross-section (local X and Z, radius 0.5; a sphere
        // is round along Y too) on screen, or in shadow texels. Flat shapes have a single level.
        const bool round =
            it.mesh != MeshKind::Box && it.mesh != MeshKind::Plane && it.mesh != MeshKind::Quad;
        // Cylinder-like shapes ignore their Y scale here: a long thin one needs no more sides than
        // a short one of the same thickness.
        const float roundRadius =
            0.5f * std::sqrt(it.mesh == MeshKind::Sphere ? std::max({sx, sy, sz}) : std::max(sx, sz));
        // Transparent materials cast no shadow, whatever the caller asked for.
        if (shadows && it.castShadows && !it.material->transparent() &&
            lightVolume.IntersectsSphere(centre, radius)) {
            // The light's projection is orthographic, so texels per metre do not depend on
            // distance and no depth is divided out.
            it.detail = round
                            ? std::max(MeshDetail::Proxy, DetailForScreenRadius(roundRadius * texelsPerMetre))
                            : MeshDetail::Proxy;
            // Small shadow meshes go to the stream and larger ones to the instanced draws, never
            // to both.
            const bool small =
                _shadowData[static_cast<int>(it.detail)][static_cast<int>(it.mesh)].vertices.size() <=
                kStreamMaxVertices;
            (small ? _casterStream.items : _casters).push_back(it);
        }
        // Items queued only as casters end here, after the shadow test has seen them.
        if (!it.onScreen || !camera.IntersectsSphere(centre, radius)) continue;
        // Undoes the level the shadow branch may have set.
        it.detail = MeshDetail::Full;
        // Measured along the view direction, as perspective scales by that and not by the straight
        // distance. An item centred at or before the near plane stays at full detail and is not
        // skipped, which also keeps the divisor positive.
        const float depth = glm::dot(centre - view.position, forward);
        if (depth > view.nearClip) {
            // Approximate diameter on screen. At 831 pixels per metre, a radius of 0.5 at depth 50
            // gives about 16.6 pixels, which a limit of 20 would drop. The shadow was queued above
            // and is still cast.
            if (2.0f * radius * pixelsPerMetre / depth < it.coarser.skipBelowPixels) continue;
            if (round) {
                // The bias moves toward later levels and the result stops at the last one: with
                // four levels, a pick of 2 and a bias of 2 gives 3.
                const int picked =
                    static_cast<int>(DetailForScreenRadius(roundRadius * pixelsPerMetre / depth));
                it.detail = static_cast<MeshDetail>(std::min(picked + it.coarser.bias, kDetails - 1));
            }
        }
        (Streams(it) ? _mainStream.items : _batch).push_back(it);
    }
}

// Looks at the item's detail, so it must be asked after that was picked. Stream vertices hold only
// position, normal and colour, so textured, gridded, transparent or unlit items stay in the
// instanced path. An item may stream when far away and be instanced when near.
bool Renderer3D::Streams(const Item& it) const {
    const Material& m = *it.material;
    return it.texture == nullptr && !m.transparent() && m.shader == ShaderKind::Lit && m.gridSpacing <= 0 &&
           _plainData[static_cast<int>(it.detail)][static_cast<int>(it.mesh)].vertices.size() <=
               kStreamMaxVertices;
}

void Renderer3D::BuildStreams() {
    // Positions as the instanced vertex stage computes them (model times point), normals likewise
    // (the model's rotation and scale over the squared scale: exact without an inverse). Sized
    // first, then written in place: this runs over every vertex of a crowd each frame.
    auto build = [](Stream& st, const MeshData(&meshes)[kDetails][static_cast<int>(MeshKind::Count)],
                    auto& vertices, auto&& emit) {
        // Streamed items are found by detail and shape in the table passed in: plain meshes for
        // the main stream, shadow meshes for the casters.
        auto meshOf = [&](const Item& it) -> const MeshData& {
            return meshes[static_cast<int>(it.detail)][static_cast<int>(it.mesh)];
        };
        // Counting first means a single resize, so the raw pointers taken below stay valid during
        // all the writes.
        size_t vertexCount = 0, indexCount = 0;
        for (const Item& it : st.items) {
            vertexCount += meshOf(it).vertices.size();
            indexCount += meshOf(it).indices.size();
        }
        vertices.resize(vertexCount);
        st.indices.resize(indexCount);
        st.drawEnds.clear();
        // Counted in indices, three to a triangle. The floor is 4096 * 3 = 12288; a stream of
        // 240000 indices uses 30001 instead, so big streams are cut into about eight pieces at
        // most.
        const size_t perDraw = std::max(kStreamDrawTriangles * 3, indexCount / 8 + 1);
        auto* vertex = vertices.data();
        uint32_t* index = st.indices.data();
        uint32_t base = 0;
        size_t drawStart = 0;
        for (const Item& it : st.items) {
            const MeshData& mesh = meshOf(it);
            // Each mesh numbers its vertices from 0, so its indices are shifted by the vertices
            // written before it. If the first mesh has 24, the second one's index 0 becomes 24.
            for (uint32_t i : mesh.indices) *index++ = base + i;
            base += static_cast<uint32_t>(mesh.vertices.size());
            // emit must write exactly as many vertices as the mesh has and return the position
            // after them, or later meshes would no longer match their indices.
            vertex = emit(it, mesh, vertex);
            const auto written = static_cast<size_t>(index - st.indices.data());
            // Cuts fall only between items, so a piece may run somewhat over the target. Reaching
            // indexCount closes the last piece, however short.
            if (written >= drawStart + perDraw || written == indexCount) {
                st.drawEnds.push_back(written);
                drawStart = written;
            }
        }
    };
    build(_mainStream, _plainData, _streamVertices,
          [](const Item& it, const MeshData& mesh, StreamVertex* out) {
              const Matrix4& m = it.model;
              const Vector3 x(m[0]), y(m[1]), z(m[2]), t(m[3]);
              // Dividing an axis by its squared length inverts its scale: an axis scaled by 2 has
              // squared length 4 and comes out with length 0.5. The lower bound prevents a
              // division by zero for an axis flattened to nothing.
              const Vector3 nx = x / std::max(glm::dot(x, x), 1e-8f),
                            ny = y / std::max(glm::dot(y, y), 1e-8f),
                            nz = z / std::max(glm::dot(z, z), 1e-8f);
              const uint32_t color = PackColor(it.material->color);
              for (const MeshVertex& v : mesh.vertices)
                  *out++ = {x * v.position.x + y * v.position.y + z * v.position.z + t,
                            nx * v.normal.x + ny * v.normal.y + nz * v.normal.z, color};
              return out;
          });
    build(_casterStream, _shadowData, _shadowVertices,
          [](const Item& it, const MeshData& mesh, Vector3* out) {
              const Matrix4& m = it.model;
              const Vector3 x(m[0]), y(m[1]), z(m[2]), t(m[3]);
              for (const MeshVertex& v : mesh.vertices)
                  *out++ = x * v.position.x + y * v.position.y + z * v.position.z + t;
              return out;
          });
    // The buffers keep their storage and grow by half again when too small, so a steady frame
    // replaces their contents without the driver allocating anew.
    auto upload = [](Stream& st, const void* vertices, size_t bytes) {
        if (st.items.empty()) return;
        glBindVertexArray(st.vao);
        glBindBuffer(GL_ARRAY_BUFFER, st.vbo);
        const size_t indexBytes = st.indices.size() * sizeof(uint32_t);
        if (bytes > st.vboBytes) {
            st.vboBytes = bytes + bytes / 2;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(st.vboBytes), nullptr, GL_STREAM_DRAW);
        }
        if (indexBytes > st.iboBytes) {
            st.iboBytes = indexBytes + indexBytes / 2;
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(st.iboBytes), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), st.indices.data());
    };
    upload(_mainStream, _streamVertices.data(), _streamVertices.size() * sizeof(StreamVertex));
    upload(_casterStream, _shadowVertices.data(), _shadowVertices.size() * sizeof(Vector3));
    glBindVertexArray(0);
}

// drawEnds holds running totals of indices. With ends 12288 and 20000 the draws cover 0 to 12288
// and 12288 to 20000, the second starting at byte 49152. Only main-pass pieces are flushed one by
// one.
void Renderer3D::DrawStream(const Stream& stream, RenderStats& stats, bool shadow) {
    glBindVertexArray(stream.vao);
    size_t first = 0;
    for (size_t end : stream.drawEnds) {
        if (end == first) continue;
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(end - first), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(first * sizeof(uint32_t)));
        (shadow ? stats.shadowTriangles : stats.triangles) += static_cast<long long>((end - first) / 3);
        ++stats.drawCalls;
        if (!shadow) glFlush();
        first = end;
    }
}

void Renderer3D::SortAndUpload() {
    // The main pass sorted into batches first, then the casters grouped by mesh and detail; both
    // live in one instance buffer uploaded once.
    std::sort(_batch.begin(), _batch.end(), [](const Item& a, const Item& b) {
        return BatchKey(*a.material, a.mesh, a.detail, a.texture) <
               BatchKey(*b.material, b.mesh, b.detail, b.texture);
    });
    // Taken before the casters are appended: it is both the end of the main items and the start of
    // the casters.
    _mainCount = _batch.size();
    std::stable_sort(_casters.begin(), _casters.end(), [](const Item& a, const Item& b) {
        return std::tie(a.mesh, a.detail) < std::tie(b.mesh, b.detail);
    });
    _batch.insert(_batch.end(), _casters.begin(), _casters.end());
    _instances.resize(_batch.size());
    // Instance i describes _batch[i], so neither array may be reordered after this point. Streamed
    // items are absent, as their vertices are already in world space.
    for (size_t i = 0; i < _batch.size(); ++i) {
        const Color& c = _batch[i].material->color;
        _instances[i] = {_batch[i].model, Vector4(c.r, c.g, c.b, c.a)};
    }
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    // Replacing the whole store each frame lets the driver supply fresh memory instead of waiting
    // for draws that still read the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instances.size() * sizeof(GpuMesh::Instance)),
                 _instances.data(), GL_STREAM_DRAW);
}

// Draws one triangle without vertex buffers. It relies on the less-or-equal depth test set by
// RenderMainPass and writes no depth. Depth writes and culling are restored, but blending stays
// off and the sky program stays in use, so the caller must bind its own again.
void Renderer3D::DrawSky(const CameraView& view, const EnvironmentSetup& env) {
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    _sky.Use();
    _sky.Set("uInvViewProj", glm::inverse(view.ViewProjection()));
    _sky.Set("uSkyTop", env.skyTop);
    _sky.Set("uSkyHorizon", env.skyHorizon);
    _sky.Set("uSkyGround", env.skyGround);
    glBindVertexArray(_skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++_stats.drawCalls;
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

void Renderer3D::RenderMainPass(int target, const CameraView& view, const LightSetup* light,
                                const EnvironmentSetup& env, const Matrix4& lightViewProj) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, static_cast<int>(view.width), static_cast<int>(view.height));
    // glClear obeys the depth mask, so with writes off the old depth would survive the clear.
    glDepthMask(GL_TRUE);
    glClearColor(env.clearColor.r, env.clearColor.g, env.clearColor.b, env.clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);

    // The view mirrors X (see CameraView::ViewMatrix), so front faces are clockwise on screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _shadowTex);
    SetSurfaceUniforms(_lit, view, light, env, lightViewProj);
    SetSurfaceUniforms(_unlit, view, light, env, lightViewProj);

    // Streams go first, being all opaque. Their program has its own uniforms, and texture and grid
    // are switched off because Streams admits no item that uses them.
    if (!_mainStream.items.empty()) {
        SetSurfaceUniforms(_streamLit, view, light, env, lightViewProj);
        _streamLit.Set("uHasTexture", 0);
        _streamLit.Set("uGridSpacing", 0.0f);
        DrawStream(_mainStream, _stats, false);
        _stats.instances += static_cast<int>(_mainStream.items.size());
    }
    ShaderProgram* bound = nullptr;
    // The sky goes after the opaque surfaces, at the far plane, so it only shades pixels nothing
    // covered; blended surfaces come after it.
    bool skyDone = !env.sky;
    // Runs DrawSky at most once, and not at all if the scene has no sky. bound is reset because
    // DrawSky switches programs.
    auto skyOnce = [&] {
        if (skyDone) return;
        skyDone = true;
        DrawSky(view, env);
        bound = nullptr;
    };
    size_t i = 0, sinceFlush = 0;
    constexpr size_t kFlushInstances = 64;
    while (i < _mainCount) {
        const Item& first = _batch[i];
        // Sorting by the same key put equal items side by side, so scanning until the key changes
        // finds the whole batch. Its first item then stands for all of them when uniforms are set.
        const auto key = BatchKey(*first.material, first.mesh, first.detail, first.texture);
        size_t j = i + 1;
        while (j < _mainCount &&
               BatchKey(*_batch[j].material, _batch[j].mesh, _batch[j].detail, _batch[j].texture) == key)
            ++j;
        const Material& m = *first.material;
        ShaderProgram* prog = m.shader == ShaderKind::Lit ? &_lit : &_unlit;
        if (prog != bound) {
            prog->Use();
            bound = prog;
        }
        // Opaque batches sort first, so from the first transparent one on all are blended, and
        // neither blending nor depth writes need switching back inside the loop. Blended surfaces
        // are still tested against depth but leave none, so they do not hide each other.
        if (m.transparent()) {
            skyOnce();
            // The sky may just have replaced the program bound above.
            if (bound != prog) {
                prog->Use();
                bound = prog;
            }
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        prog->Set("uHasTexture", first.texture ? 1 : 0);
        if (first.texture) first.texture->Bind(0);
        prog->Set("uUvScale", m.uvScale);
        prog->Set("uGridSpacing", m.gridSpacing);
        prog->Set("uGridColor", m.gridColor);
        // Texture coordinates matter only with a texture, so other batches use the merged meshes.
        const auto& meshes = first.texture ? _meshes : _plainMeshes;
        const GpuMesh& gpu = *meshes[static_cast<int>(first.detail)][static_cast<int>(first.mesh)];
        gpu.DrawInstanced(static_cast<int>(i), static_cast<int>(j - i));
        _stats.triangles += static_cast<long long>(gpu.indexCount() / 3) * static_cast<long long>(j - i);
        ++_stats.drawCalls;
        // llvmpipe rasterises only flushed work: a flush after each sizeable batch lets its
        // fragment threads shade that batch while this thread processes the next vertices,
        // instead of all of them waiting for the end of the frame. Cheap on other drivers.
        sinceFlush += j - i;
        if (sinceFlush >= kFlushInstances) {
            glFlush();
            sinceFlush = 0;
        }
        _stats.instances += static_cast<int>(j - i);
        i = j;
    }
    // Covers frames without a transparent batch, including those with no batches at all.
    skyOnce();
}

// Comes after the main pass and uses its depth buffer, so solid surfaces hide effects behind them.
// Culling is off because a ribbon can show either side, and depth is not written so overlapping
// effects blend.
void Renderer3D::RenderEffects(const CameraView& view, const EnvironmentSetup& env) {
    BuildEffects(view);
    if (_effectVertices.empty()) return;
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    _effect.Use();
    _effect.Set("uViewProj", view.ViewProjection());
    _effect.Set("uCameraPos", view.position);
    _effect.Set("uFogColor", env.fogColor);
    _effect.Set("uFogRange", Vector2(env.fogStart, env.fogEnd));
    _effect.Set("uFogOn", env.fog ? 1.0f : 0.0f);
    glBindVertexArray(_effectVao);
    glBindBuffer(GL_ARRAY_BUFFER, _effectVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_effectVertices.size() * sizeof(EffectVertex)),
                 _effectVertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_effectVertices.size()));
    ++_stats.drawCalls;
    _stats.effectQuads = static_cast<int>(_effectVertices.size() / 6);
}

// Draws into whichever framebuffer is bound on entry. The steps depend on each other: sorting and
// streaming need the culled lists, and the shadow pass must fill the map before the main pass
// samples it.
void Renderer3D::Render(const CameraView& view, const LightSetup* light, const EnvironmentSetup& env) {
    _stats = {};
    if (!_ready) return;
    GLint target = 0;
    // Remembered because RenderShadows binds its own framebuffer and then 0, which would lose an
    // offscreen target.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);

    const bool shadows = light && light->shadowStrength > 0.0f;
    const Matrix4 lightViewProj = light ? LightViewProjection(view, *light) : Matrix4(1.0f);
    // Shadow map texels over the width it covers. At a shadow distance of 50 the width is 60, so a
    // map 2048 texels wide would give about 34 per metre.
    const float texelsPerMetre =
        light ? static_cast<float>(_shadowSize) / (2.0f * light->shadowDistance * kShadowHalfWidth) : 0.0f;
    CullAndPickDetail(view, lightViewProj, shadows, texelsPerMetre);
    SortAndUpload();
    BuildStreams();
    if (shadows) {
        // Counts both kinds of caster, while RenderShadows is given only the instanced ones and
        // takes the streamed ones from _casterStream.
        _stats.shadowCasters = static_cast<int>(_casters.size() + _casterStream.items.size());
        RenderShadows(lightViewProj, _mainCount, _casters.size());
    }
    RenderMainPass(target, view, light, env, lightViewProj);
    RenderEffects(view, env);

    // Leaves plain state for whatever draws next: depth writes on, no blending or culling and
    // counter-clockwise front faces. The depth test stays enabled.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

}  // namespace engine
