/*
 * Holds a component's body settings and passes them on to the physics world. Setting changes are
 * stored first and then applied through the physics module, so without a module they simply stay
 * in the fields. Motion and sleep calls look up the live body each time; without one, velocities
 * use the stored fields, poses come from the transform, and sleep requests do nothing. Enabling
 * the component registers it with the module and disabling unregisters it.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/scene/Reflection.h"

namespace engine {

GS_REGISTER_COMPONENT(Rigidbody);

namespace {
// Returns null if there is no body id, no module, or the id has died in the world. Callers ask
// again on each call rather than keeping the pointer.
physics::PhysicsWorld* LiveWorld(const Rigidbody& rb) {
    if (!rb.bodyId()) return nullptr;
    auto* m = physics::PhysicsModule::Find();
    if (!m || !m->world().IsAlive(rb.bodyId())) return nullptr;
    return &m->world();
}
void Apply(Rigidbody& rb) {
    if (auto* m = physics::PhysicsModule::Find()) m->ApplyBodySettings(rb);
}
}  // namespace

void Rigidbody::SetMass(float kg) {
    // The negated test also catches NaN. A refused value leaves the old mass in place, which keeps
    // AddForce's division by _mass valid.
    if (!(kg > 0) || !std::isfinite(kg)) {
        Log::Error("Rigidbody.SetMass: mass must be positive, got " + std::to_string(kg), name());
        return;
    }
    _mass = kg;
    Apply(*this);
}
void Rigidbody::SetDrag(float drag) {
    // Negative drag becomes 0. NaN does too, because std::max returns its first argument when the
    // comparison is false.
    _drag = std::max(0.0f, drag);
    Apply(*this);
}
void Rigidbody::SetAngularDrag(float drag) {
    _angularDrag = std::max(0.0f, drag);
    Apply(*this);
}
void Rigidbody::SetUseGravity(bool use) {
    _useGravity = use;
    Apply(*this);
}
void Rigidbody::SetIsKinematic(bool kinematic) {
    if (_isKinematic == kinematic) return;
    _isKinematic = kinematic;
    Apply(*this);
}
void Rigidbody::SetDetectCollisions(bool detect) {
    _detectCollisions = detect;
    Apply(*this);
}
void Rigidbody::SetKinematicAndDetectCollisions(bool kinematic, bool detect) {
    // Both flags are set before the single Apply, so the module is not handed a half-changed pair.
    _isKinematic = kinematic;
    _detectCollisions = detect;
    Apply(*this);
}

Vector3 Rigidbody::velocity() const {
    if (auto* w = LiveWorld(*this)) return w->Velocity(_body);
    return _velocity;
}
void Rigidbody::SetVelocity(const Vector3& v) {
    if (auto* w = LiveWorld(*this)) {
        // On a live kinematic body the new velocity is discarded, not stored for later.
        if (!_isKinematic) w->SetVelocity(_body, v);
        return;
    }
    _velocity = v;
}
Vector3 Rigidbody::angularVelocity() const {
    if (auto* w = LiveWorld(*this)) return w->AngularVelocity(_body);
    return _angularVelocity;
}
void Rigidbody::SetAngularVelocity(const Vector3& av) {
    if (auto* w = LiveWorld(*this)) {
        if (!_isKinematic) w->SetAngularVelocity(_body, av);
        return;
    }
    _angularVelocity = av;
}

// Turns each mode into a velocity change made at once, so repeated calls add up. With mass 2 and a
// step of 0.02, a Force of 10 adds 0.1, while an Impulse of 10 adds 5. Kinematic live bodies
// ignore it through SetVelocity.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    Vector3 dv(0.0f);
    switch (mode) {
        case ForceMode::Force:
            dv = force * (Time::FixedDeltaTime() / _mass);
            break;
        case ForceMode::Acceleration:
            dv = force * Time::FixedDeltaTime();
            break;
        case ForceMode::Impulse:
            dv = force / _mass;
            break;
        case ForceMode::VelocityChange:
            dv = force;
            break;
    }
    SetVelocity(velocity() + dv);
}

Vector3 Rigidbody::position() const {
    if (auto* w = LiveWorld(*this)) return w->Position(_body);
    return transform().position();
}
Quaternion Rigidbody::rotation() const {
    if (auto* w = LiveWorld(*this)) return w->Rotation(_body);
    return transform().rotation();
}
bool Rigidbody::IsSleeping() const {
    auto* w = LiveWorld(*this);
    // Without a live body the answer is false.
    return w && w->IsSleeping(_body);
}
void Rigidbody::WakeUp() {
    if (auto* w = LiveWorld(*this)) w->WakeUp(_body);
}
void Rigidbody::Sleep() {
    if (auto* w = LiveWorld(*this)) w->Sleep(_body);
}

void Rigidbody::OnEnable() {
    physics::PhysicsModule::Instance().Register(*this);
}
void Rigidbody::OnDisable() {
    if (auto* m = physics::PhysicsModule::Find()) m->Unregister(*this);
}

}  // namespace engine
