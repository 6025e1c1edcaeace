// Joint: the base of CharacterJoint and HingeJoint. A joint sits on an object with a Rigidbody
// and ties it to `connectedBody` (or, when that is null, to its place in the world). The joint is
// made when both bodies are in the world, at the pose they then have, and remade whenever one of
// them re-enters the world (a ragdoll switched from kinematic to dynamic keeps its joints).
// Jointed bodies do not collide with each other.
//
// JSON fields: "enabled", "connectedBody" (id of an object with a Rigidbody, or null),
// "anchor" (Vector3, metres, in this object's frame), "axis" (Vector3, this object's frame).
#pragma once

#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"  // Ref<Rigidbody> is reflected, so the type must be complete
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace engine {

namespace physics {
class PhysicsModule;
class PhysicsWorld;
}  // namespace physics

class Joint : public Behaviour {
public:
    Rigidbody* connectedBody() const { return _connectedBody.get(); }
    void SetConnectedBody(Rigidbody* body);
    const Vector3& anchor() const { return _anchor; }
    void SetAnchor(const Vector3& anchor);
    const Vector3& axis() const { return _axis; }
    void SetAxis(const Vector3& axis);
    // True while the constraint exists in the world.
    bool isConnected() const;

    template <class V>
    void Reflect(V& v) {
        v("connectedBody", _connectedBody);
        v("anchor", _anchor);
        v("axis", _axis);
    }

    void OnEnable() override;
    void OnDisable() override;

protected:
    virtual physics::JointId Create(physics::PhysicsWorld& world, physics::BodyId self,
                                    physics::BodyId connected) const = 0;
    void Changed();  // remake the constraint with new settings

    Ref<Rigidbody> _connectedBody;
    Vector3 _anchor{0.0f};
    Vector3 _axis{1.0f, 0.0f, 0.0f};

private:
    friend class physics::PhysicsModule;
    physics::JointId _joint;
    physics::BodyId _madeSelf, _madeConnected;  // the bodies the constraint was made with
    uint32_t _registeredWith = 0;               // serial of the module holding it; 0 when none
    bool _errorLogged = false;
};

}  // namespace engine
