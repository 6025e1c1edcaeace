/*
 * Checks the capsule's fields and turns them into a scaled shape; each setter asks for a rebuild,
 * and bad values are reported only when the shape is built.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/scene/Reflection.h"

namespace engine {

GS_REGISTER_COMPONENT(CapsuleCollider);

void CapsuleCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
    _height = height;
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int direction) {
    _direction = direction;
    ShapeChanged();
}

bool CapsuleCollider::BuildShape(const Vector3& scale, physics::ShapeDesc* out, std::string* error) const {
    if (!(_radius > 0)) {
        *error = "radius must be positive, got " + std::to_string(_radius);
        return false;
    }
    if (!(_height >= 0)) {
        *error = "height must not be negative, got " + std::to_string(_height);
        return false;
    }
    if (_direction < 0 || _direction > 2) {
        *error = "direction must be 0 (X), 1 (Y) or 2 (Z), got " + std::to_string(_direction);
        return false;
    }
    const Vector3 s = glm::abs(scale);
    // The capsule's axis, then the two across it: direction 2 gives 2, 0, 1.
    const int a = _direction, b = (a + 1) % 3, c = (a + 2) % 3;
    out->type = physics::ShapeType::Capsule;
    out->center = _center * scale;
    // The cross-section stays round, so the larger cross scale wins: radius 0.5 and height 2 along
    // Y under scale (3, 2, 1) give radius 1.5 and height 4.
    out->radius = _radius * std::max(s[b], s[c]);
    out->height = _height * s[a];
    out->direction = _direction;
    if (!(out->radius > 0)) {
        *error = "the object's scale makes the capsule empty";
        return false;
    }
    return true;
}

}  // namespace engine
