#include "engine/render/Primitives.h"

#include <array>
#include <cctype>
#include <cmath>

namespace engine {

namespace {

constexpr std::array<std::string_view, static_cast<int>(MeshKind::Count)> kNames = {
    "box", "sphere", "capsule", "cylinder", "cone", "plane", "quad"};
constexpr float kPi = 3.14159265358979f;

void AddQuad(MeshData& m, Vector3 origin, Vector3 u, Vector3 v, Vector3 n) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({origin, n, {0, 1}});
    m.vertices.push_back({origin + u, n, {1, 1}});
    m.vertices.push_back({origin + u + v, n, {1, 0}});
    m.vertices.push_back({origin + v, n, {0, 0}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshData Box() {
    MeshData m;
    const float h = 0.5f;
    AddQuad(m, {h, -h, h}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0});    // +X
    AddQuad(m, {-h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});  // -X
    AddQuad(m, {-h, h, h}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});    // +Y
    AddQuad(m, {-h, -h, -h}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});  // -Y
    AddQuad(m, {-h, -h, h}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});    // +Z
    AddQuad(m, {h, -h, -h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});  // -Z
    return m;
}

// A surface of revolution around Y from a profile of (radius, y, normal) rings.
struct Ring {
    float radius, y;
    Vector2 normal;  // (radial, y)
};
void Revolve(MeshData& m, const std::vector<Ring>& rings, int segments) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (size_t r = 0; r < rings.size(); ++r) {
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(a), sn = std::sin(a);
            const Ring& ring = rings[r];
            m.vertices.push_back(
                {{ring.radius * c, ring.y, ring.radius * sn},
                 glm::normalize(Vector3(ring.normal.x * c, ring.normal.y, ring.normal.x * sn)),
                 {static_cast<float>(s) / segments, static_cast<float>(r) / (rings.size() - 1)}});
        }
    }
    const auto stride = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < rings.size(); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            const uint32_t a = base + r * stride + s, b = a + stride;
            // Rings run top to bottom, so (a, a+1, b) winds counter-clockwise from outside. At a
            // pole (radius 0) one of the two triangles collapses and is left out.
            if (rings[r].radius > 1e-6f) m.indices.insert(m.indices.end(), {a, a + 1, b});
            if (rings[r + 1].radius > 1e-6f) m.indices.insert(m.indices.end(), {a + 1, b + 1, b});
        }
    }
}

void Disc(MeshData& m, float y, float radius, bool up, int segments) {
    const auto centre = static_cast<uint32_t>(m.vertices.size());
    const Vector3 n(0, up ? 1.0f : -1.0f, 0);
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)},
                              n,
                              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        const uint32_t a = centre + 1 + s;
        if (up)
            m.indices.insert(m.indices.end(), {centre, a + 1, a});
        else
            m.indices.insert(m.indices.end(), {centre, a, a + 1});
    }
}

std::vector<Ring> HemisphereRings(float radius, float yCentre, bool top, int steps) {
    std::vector<Ring> rings;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;  // 0 at the pole
        const float phi = top ? t * kPi / 2 : kPi / 2 + t * kPi / 2;
        const float ny = std::cos(phi), nr = std::sin(phi);
        rings.push_back({radius * nr, yCentre + radius * ny, {nr, ny}});
    }
    return rings;
}

}  // namespace

std::string_view MeshKindName(MeshKind kind) {
    const auto i = static_cast<size_t>(kind);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

std::optional<MeshKind> MeshKindFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i].size() != name.size()) continue;
        bool same = true;
        for (size_t c = 0; c < name.size() && same; ++c)
            same = std::tolower(static_cast<unsigned char>(name[c])) == kNames[i][c];
        if (same) return static_cast<MeshKind>(i);
    }
    return std::nullopt;
}

int RoundSegments(MeshDetail detail) {
    // Low counts on purpose: hundreds of mannequins of these parts are drawn twice a frame (shadow
    // and main pass) and a software rasteriser pays per triangle; lighting hides the facets.
    switch (detail) {
        case MeshDetail::Full:
            return 14;
        case MeshDetail::Coarse:
            return 8;
        case MeshDetail::Proxy:
            return 6;
        case MeshDetail::Tiny:
            break;
    }
    return 4;
}

MeshDetail DetailForScreenRadius(float pixels) {
    // A regular n-gon of radius r departs from its circle by r (1 - cos(pi / n)); the limits keep
    // that under a pixel (0.88 px for 4 segments at 3 px, 0.94 px for 6 at 7 px, 0.91 px for 8 at
    // 12 px), which shading and the figures' motion hide.
    if (pixels < 3.0f) return MeshDetail::Tiny;
    if (pixels < 7.0f) return MeshDetail::Proxy;
    if (pixels < 12.0f) return MeshDetail::Coarse;
    return MeshDetail::Full;
}

MeshData MakeShadowPrimitive(MeshKind kind, MeshDetail detail) {
    return MakePrimitive(kind, detail);
}

MeshData MakePrimitive(MeshKind kind, MeshDetail detail) {
    MeshData m;
    const int kSeg = RoundSegments(detail);
    // A Tiny sphere is a double square pyramid: seen from any side its outline is within 0.3 of its
    // radius of the circle, as a Tiny ring's is.
    const int sphereSteps = detail == MeshDetail::Full     ? 5
                            : detail == MeshDetail::Coarse ? 3
                            : detail == MeshDetail::Proxy  ? 2
                                                           : 1;
    const int capSteps = detail == MeshDetail::Full     ? 3
                         : detail == MeshDetail::Coarse ? 2
                                                        : 1;  // Tiny as Proxy
    switch (kind) {
        case MeshKind::Box:
            return Box();
        case MeshKind::Sphere:
            Revolve(m, HemisphereRings(0.5f, 0, true, sphereSteps), kSeg);
            Revolve(m, HemisphereRings(0.5f, 0, false, sphereSteps), kSeg);
            break;
        case MeshKind::Capsule:
            Revolve(m, HemisphereRings(0.5f, 0.5f, true, capSteps), kSeg);
            Revolve(m, {{0.5f, 0.5f, {1, 0}}, {0.5f, -0.5f, {1, 0}}}, kSeg);
            Revolve(m, HemisphereRings(0.5f, -0.5f, false, capSteps), kSeg);
            break;
        case MeshKind::Cylinder:
            Revolve(m, {{0.5f, 1.0f, {1, 0}}, {0.5f, -1.0f, {1, 0}}}, kSeg);
            Disc(m, 1.0f, 0.5f, true, kSeg);
            Disc(m, -1.0f, 0.5f, false, kSeg);
            break;
        case MeshKind::Cone: {
            const Vector2 n = glm::normalize(Vector2(1.0f, 0.5f));  // slope of radius 0.5 over height 1
            Revolve(m, {{0.0f, 0.5f, n}, {0.5f, -0.5f, n}}, kSeg);
            Disc(m, -0.5f, 0.5f, false, kSeg);
            break;
        }
        case MeshKind::Plane:
            AddQuad(m, {-5, 0, 5}, {10, 0, 0}, {0, 0, -10}, {0, 1, 0});
            for (auto& v : m.vertices) v.uv *= 10.0f;
            break;
        case MeshKind::Quad:
            AddQuad(m, {0.5f, -0.5f, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});
            break;
        case MeshKind::Count:
            break;
    }
    return m;
}

}  // namespace engine
