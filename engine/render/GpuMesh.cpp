/*
 * Copies a mesh into GL buffers and draws many instances of it per call. Upload records the vertex
 * layout (attributes 0 to 2) and the index buffer in the vertex array; DrawInstanced adds
 * attributes 3 to 7 from an instance buffer that is borrowed and never deleted here. Both need a
 * current GL context.
 */
#include "engine/render/GpuMesh.h"

#include <cstddef>

#include "engine/render/Gl.h"

namespace engine {

GpuMesh::~GpuMesh() {
    if (_vao) glDeleteVertexArrays(1, &_vao);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_ibo) glDeleteBuffers(1, &_ibo);
}

void GpuMesh::Upload(const MeshData& data, unsigned instanceBuffer) {
    // The GL names are made on the first call and reused afterwards, so a repeated upload replaces
    // the contents without leaking buffers.
    if (!_vao) {
        glGenVertexArrays(1, &_vao);
        glGenBuffers(1, &_vbo);
        glGenBuffers(1, &_ibo);
    }
    _instanceBuffer = instanceBuffer;
    _indexCount = static_cast<int>(data.indices.size());
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    // The vertex array records this binding, so it must be made while _vao is bound; the draw call
    // then finds its indices without binding _ibo.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

void GpuMesh::DrawInstanced(int first, int count) const {
    if (count <= 0 || !_vao) return;
    glBindVertexArray(_vao);
    // The instance attributes are re-pointed per draw so one shared buffer serves every batch.
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    // With a 64-byte matrix and a 16-byte colour a record takes 80 bytes: first = 10 gives base
    // 800, matrix columns at 800, 816, 832 and 848, and the colour at 864.
    const size_t base = static_cast<size_t>(first) * sizeof(Instance);
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(3 + c);
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + sizeof(Vector4) * c));
        glVertexAttribDivisor(3 + c, 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribDivisor(7, 1);
    glDrawElementsInstanced(GL_TRIANGLES, _indexCount, GL_UNSIGNED_INT, nullptr, count);
}

}  // namespace engine
