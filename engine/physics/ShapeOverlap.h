// Exact sphere tests against the three shape kinds, used by the non-allocating overlap query and
// by the raycast to recognise rays that start inside a shape.
#pragma once

#include "engine/physics/PhysicsTypes.h"

namespace engine::physics {

// True when the sphere (center, radius) meets `shape` whose frame sits at `position`/`rotation`
// in the world (the shape's own center/rotation are applied on top). radius 0 tests a point.
bool SphereOverlapsShape(const Vector3& center, float radius, const ShapeDesc& shape, const Vector3& position,
                         const Quaternion& rotation);
// How far the sphere's surface is from `shape` (placed as above): the gap when they are apart,
// zero or less when they meet (for a box that the centre is inside of, -radius).
float SphereShapeDistance(const Vector3& center, float radius, const ShapeDesc& shape,
                          const Vector3& position, const Quaternion& rotation);

}  // namespace engine::physics
