#include "engine/render/Frustum.h"

namespace engine {

Frustum Frustum::FromViewProjection(const Matrix4& m) {
    // Row i of the matrix dotted with a point gives clip coordinate i; each plane is w +- that.
    const Vector4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vector4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vector4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vector4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    Frustum f;
    f._planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (Vector4& p : f._planes) {
        const float len = glm::length(Vector3(p));
        if (len > 0) p /= len;
    }
    return f;
}

bool Frustum::IntersectsSphere(const Vector3& centre, float radius) const {
    for (const Vector4& p : _planes)
        if (glm::dot(Vector3(p), centre) + p.w < -radius) return false;
    return true;
}

}  // namespace engine
