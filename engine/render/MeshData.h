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

// A copy in which vertices that agree in position, and in normal unless `positionOnly`, become one
// (within 1e-4), keeping the first one's uv; the triangles stay as they were. Seams and poles of
// round shapes exist only for texture coordinates, so a pass without textures shades far fewer
// vertices from the merged mesh, and a depth-only pass fewer still from the position-only one.
MeshData MergeVertices(const MeshData& mesh, bool positionOnly);

}  // namespace engine
