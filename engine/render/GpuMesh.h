// A mesh uploaded to the GPU: one vertex buffer, one index buffer and a vertex array whose
// attributes 3..7 read a per-instance buffer (model matrix, colour) for instanced drawing.
#pragma once

#include "engine/render/MeshData.h"

namespace engine {

class GpuMesh {
public:
    // Per-instance attributes, as laid out in the instance buffer.
    struct Instance {
        Matrix4 model;
        Vector4 color;
    };

    GpuMesh() = default;
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    // `instanceBuffer` is the GL buffer whose Instance records feed attributes 3..7.
    void Upload(const MeshData& data, unsigned instanceBuffer);
    // Draws `count` instances starting at record `first` of the instance buffer.
    void DrawInstanced(int first, int count) const;
    int indexCount() const { return _indexCount; }

private:
    unsigned _vao = 0, _vbo = 0, _ibo = 0;
    unsigned _instanceBuffer = 0;
    int _indexCount = 0;
};

}  // namespace engine
