// Rigidbody: puts its object under physics. Dynamic bodies write their pose back to the transform
// after every fixed step; kinematic bodies follow their transform (animated or moved by code) and
// push dynamic bodies they meet. Colliders on the object and on children without a Rigidbody of
// their own form the body's shape. A Rigidbody is a Behaviour: disabling it (or its object) takes
// the body out of the world; enabling it puts it back at the transform, at rest.
//
// JSON fields: "enabled", "mass" (kg, > 0; default 1), "drag" (1/s; 0), "angularDrag" (1/s; 0.05),
// "useGravity" (true), "isKinematic" (false), "detectCollisions" (true), "velocity" and
// "angularVelocity" (m/s and rad/s given to the body when it enters the world; zero).
#pragma once

#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Behaviour.h"

namespace engine {

namespace physics {
class PhysicsModule;
}

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody final : public Behaviour {
public:
    float mass() const { return _mass; }
    void SetMass(float kg);  // values <= 0 are refused with an error
    float drag() const { return _drag; }
    void SetDrag(float drag);
    float angularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return _useGravity; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool kinematic);
    bool detectCollisions() const { return _detectCollisions; }
    void SetDetectCollisions(bool detect);
    // Both at once (a ragdoll's bones handed to physics or taken from it): one change of the
    // body in the world instead of two.
    void SetKinematicAndDetectCollisions(bool kinematic, bool detect);

    // Live values while the body is in the world; the stored start values otherwise.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);  // m/s; ignored by kinematic bodies
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& av);  // rad/s
    // Force: N over one fixed step; Acceleration: m/s^2 over one step; Impulse: N s;
    // VelocityChange: m/s. All act at the centre of mass.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    Vector3 position() const;  // the body's pose (the transform's after each step)
    Quaternion rotation() const;
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();  // stops the body until something wakes it (see PhysicsWorld::Sleep)

    physics::BodyId bodyId() const { return _body; }

    template <class V>
    void Reflect(V& v) {
        v("mass", _mass);
        v("drag", _drag);
        v("angularDrag", _angularDrag);
        v("useGravity", _useGravity);
        v("isKinematic", _isKinematic);
        v("detectCollisions", _detectCollisions);
        v("velocity", _velocity);
        v("angularVelocity", _angularVelocity);
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics::PhysicsModule;
    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    bool _detectCollisions = true;
    Vector3 _velocity{0.0f};
    Vector3 _angularVelocity{0.0f};

    physics::BodyId _body;
    int _depth = 0;                 // hierarchy depth, so that parents write their pose before children
    Vector3 _syncedPosition{0.0f};  // kinematic: pose last given to the world
    Quaternion _syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    uint32_t _registeredWith = 0;  // serial of the module holding it; 0 when none
};

}  // namespace engine
