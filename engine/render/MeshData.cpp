/*
 * Merges duplicate vertices through a map of rounded keys, and finds a mesh's bounds by scanning
 * its positions.
 */
#include "engine/render/MeshData.h"

#include <array>
#include <cmath>
#include <map>

namespace engine {

MeshData MergeVertices(const MeshData& mesh, bool positionOnly) {
    // 0.49998 and 0.50001 both become 5000, so they match exactly as map keys.
    auto q = [](float v) { return std::llround(v * 1e4f); };  // also makes -0 and 0 one key
    std::map<std::array<long long, 6>, uint32_t> seen;
    std::vector<uint32_t> remap(mesh.vertices.size());
    MeshData out;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex& v = mesh.vertices[i];
        // A zero normal makes the last three key parts equal for every vertex: a box's 24 vertices
        // become 8, where with normals they stay 24.
        const Vector3 n = positionOnly ? Vector3(0) : v.normal;
        const std::array<long long, 6> key{q(v.position.x), q(v.position.y), q(v.position.z),
                                           q(n.x),          q(n.y),          q(n.z)};
        auto [it, added] = seen.try_emplace(key, static_cast<uint32_t>(out.vertices.size()));
        if (added) out.vertices.push_back(v);
        remap[i] = it->second;
    }
    out.indices.reserve(mesh.indices.size());
    for (uint32_t i : mesh.indices) out.indices.push_back(remap[i]);
    return out;
}

Vector3 MeshData::BoundsMin() const {
    if (vertices.empty()) return Vector3(0);
    // Starting from a real vertex, not zero, keeps the origin out of the bounds of a mesh that
    // lies away from it.
    Vector3 m = vertices[0].position;
    for (const auto& v : vertices) m = glm::min(m, v.position);
    return m;
}

Vector3 MeshData::BoundsMax() const {
    if (vertices.empty()) return Vector3(0);
    Vector3 m = vertices[0].position;
    for (const auto& v : vertices) m = glm::max(m, v.position);
    return m;
}

}  // namespace engine
