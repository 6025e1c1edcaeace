#include "engine/render/MeshData.h"

namespace engine {

Vector3 MeshData::BoundsMin() const {
    if (vertices.empty()) return Vector3(0);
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
