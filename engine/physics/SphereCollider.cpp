/*
 * Turns a radius and the object's scale into a sphere for physics; the setter stores any radius,
 * and the check comes when the shape is built.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/scene/Reflection.h"

namespace engine {

GS_REGISTER_COMPONENT(SphereCollider);

void SphereCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

bool SphereCollider::BuildShape(const Vector3& scale, physics::ShapeDesc* out, std::string* error) const {
    if (!(_radius > 0)) {
        *error = "radius must be positive, got " + std::to_string(_radius);
        return false;
    }
    const Vector3 s = glm::abs(scale);
    out->type = physics::ShapeType::Sphere;
    out->center = _center * scale;
    // Absolute scales keep a mirrored object's radius positive: scale (-2, 1, 1) turns 0.5 into 1.
    out->radius = _radius * std::max({s.x, s.y, s.z});
    if (!(out->radius > 0)) {
        *error = "the object's scale makes the sphere empty";
        return false;
    }
    return true;
}

}  // namespace engine
