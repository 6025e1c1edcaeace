/*
 * Setters store a value and have the live physics module rebuild the shape; OnEnable registers the
 * collider, creating the module if needed, while OnDisable and rebuilds only look for one.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void Collider::SetIsTrigger(bool trigger) {
    if (_isTrigger == trigger) return;
    _isTrigger = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const Vector3& center) {
    _center = center;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    return _attached.get();
}

void Collider::OnEnable() {
    physics::PhysicsModule::Instance().Register(*this);
}

void Collider::OnDisable() {
    if (auto* m = physics::PhysicsModule::Find()) m->Unregister(*this);
}

void Collider::ShapeChanged() {
    // New settings can fail for a new reason, so the next error is logged again.
    _errorLogged = false;
    if (auto* m = physics::PhysicsModule::Find()) m->RebuildCollider(*this);
}

}  // namespace engine
