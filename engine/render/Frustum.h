// The six planes of a view volume, taken from a view-projection matrix, for culling bounding
// spheres on the CPU before anything reaches GL. Works for perspective and orthographic matrices
// (the shadow map's light view uses the latter) and for mirrored views, since the planes come from
// clip space (-w <= x, y, z <= w) rather than from camera parameters.
#pragma once

#include <array>

#include "engine/core/Math.h"

namespace engine {

class Frustum {
public:
    static Frustum FromViewProjection(const Matrix4& m);

    // False only when the sphere lies wholly outside one plane; spheres near a corner may pass
    // though they miss the volume, which costs a little drawing but never drops a visible object.
    bool IntersectsSphere(const Vector3& centre, float radius) const;

private:
    std::array<Vector4, 6> _planes{};  // xyz: inward unit normal, w: offset; inside when dot + w >= 0
};

}  // namespace engine
