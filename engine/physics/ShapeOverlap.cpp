/*
 * Measures a sphere against a sphere, box or capsule by moving the sphere's centre into the
 * shape's own frame, where the shape is centred on the origin and lined up with the axes. There
 * the nearest point of a box, or of a capsule's inner segment, is a simple clamp. One function
 * returns the gap as a length, the other compares squared lengths; they repeat the same placement
 * and clamping, so a change to one belongs in the other too.
 */
#include "engine/physics/ShapeOverlap.h"

namespace engine::physics {

float SphereShapeDistance(const Vector3& center, float radius, const ShapeDesc& shape,
                          const Vector3& position, const Quaternion& rotation) {
    const Quaternion shapeRot = rotation * shape.rotation;
    // The shape's centre is an offset in the body's frame, so it must be turned by the body's
    // rotation before the position is added.
    const Vector3 shapePos = position + rotation * shape.center;
    const Vector3 local = glm::inverse(shapeRot) * (center - shapePos);
    switch (shape.type) {
        case ShapeType::Sphere:
            return glm::length(local) - radius - shape.radius;
        case ShapeType::Box: {
            const Vector3 half = shape.size * 0.5f;
            // With half extents of 1 and local (3, 0, 0) the nearest point is (1, 0, 0); a radius
            // of 0.5 leaves a gap of 1.5.
            const Vector3 d = local - glm::clamp(local, -half, half);
            return glm::length(d) - radius;
        }
        case ShapeType::Capsule: {
            const int axis = std::clamp(shape.direction, 0, 2);
            // The height includes both caps: height 2 and radius 0.5 leave a half segment of 0.5.
            // A height under twice the radius gives 0, and the capsule acts as a sphere.
            const float halfSegment = std::max(0.0f, shape.height * 0.5f - shape.radius);
            Vector3 closest(0.0f);
            closest[axis] = std::clamp(local[axis], -halfSegment, halfSegment);
            return glm::length(local - closest) - radius - shape.radius;
        }
    }
    return 0.0f;
}

bool SphereOverlapsShape(const Vector3& center, float radius, const ShapeDesc& shape, const Vector3& position,
                         const Quaternion& rotation) {
    const Quaternion shapeRot = rotation * shape.rotation;
    const Vector3 shapePos = position + rotation * shape.center;
    const Vector3 local = glm::inverse(shapeRot) * (center - shapePos);
    switch (shape.type) {
        case ShapeType::Sphere: {
            const float r = radius + shape.radius;
            // Comparing squares avoids the square root, and equality counts, so touching surfaces
            // overlap.
            return glm::dot(local, local) <= r * r;
        }
        case ShapeType::Box: {
            const Vector3 half = shape.size * 0.5f;
            const Vector3 closest = glm::clamp(local, -half, half);
            const Vector3 d = local - closest;
            return glm::dot(d, d) <= radius * radius;
        }
        case ShapeType::Capsule: {
            // The direction is used as a vector index, so it is held to 0..2.
            const int axis = std::clamp(shape.direction, 0, 2);
            const float halfSegment = std::max(0.0f, shape.height * 0.5f - shape.radius);
            Vector3 closest(0.0f);
            closest[axis] = std::clamp(local[axis], -halfSegment, halfSegment);
            const Vector3 d = local - closest;
            const float r = radius + shape.radius;
            return glm::dot(d, d) <= r * r;
        }
    }
    return false;
}

}  // namespace engine::physics
