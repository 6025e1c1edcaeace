// Triangle mesh in memory: positions, normals and texture coordinates per vertex, and a triangle
// index list. Primitive meshes are generated into it once and uploaded as a GpuMesh.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;  // v = 0 at the top of a texture
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from outside

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    // Bounds of the positions; both zero for an empty mesh.
    Vector3 BoundsMin() const;
    Vector3 BoundsMax() const;
};

}  // namespace engine
