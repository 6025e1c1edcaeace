/*
 * Turns the box's size and center into a scaled shape, refusing empty ones, and asks for a rebuild
 * when the size changes.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/scene/Reflection.h"

namespace engine {

GS_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::SetSize(const Vector3& size) {
    _size = size;
    ShapeChanged();
}

bool BoxCollider::BuildShape(const Vector3& scale, physics::ShapeDesc* out, std::string* error) const {
    if (!(_size.x > 0 && _size.y > 0 && _size.z > 0)) {
        *error = "size must be positive on every axis, got (" + std::to_string(_size.x) + ", " +
                 std::to_string(_size.y) + ", " + std::to_string(_size.z) + ")";
        return false;
    }
    const Vector3 s = glm::abs(scale);
    out->type = physics::ShapeType::Box;
    // The center keeps the scale's sign, the size does not: a scale of -2 takes center 1 to -2 and
    // size 1 to 2.
    out->center = _center * scale;
    out->size = _size * s;
    if (!(out->size.x > 0 && out->size.y > 0 && out->size.z > 0)) {
        *error = "the object's scale makes the box empty";
        return false;
    }
    return true;
}

}  // namespace engine
