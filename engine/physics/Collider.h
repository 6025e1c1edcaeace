// Collider: the base of BoxCollider, SphereCollider and CapsuleCollider. A collider joins the
// nearest enabled Rigidbody on its object or an ancestor (all such colliders form that body's
// compound); without one it is static and follows its transform when moved. Its physics layer is
// its GameObject's layer. Scale: sizes and center are multiplied by the object's lossy scale.
//
// JSON fields: "enabled", "isTrigger" (bool), "center" (Vector3, metres, object frame).
#pragma once

#include <string>

#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace engine {

class Rigidbody;
namespace physics {
class PhysicsModule;
}

class Collider : public Behaviour {
public:
    bool isTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger);
    const Vector3& center() const { return _center; }
    void SetCenter(const Vector3& center);
    // The body this collider belongs to, or null when it is static (or not enabled).
    Rigidbody* attachedRigidbody() const;

    // Shape in this object's frame with `scale` (the lossy scale) applied. False with a message
    // when the values are impossible (negative or zero sizes).
    virtual bool BuildShape(const Vector3& scale, physics::ShapeDesc* out, std::string* error) const = 0;

    template <class V>
    void Reflect(V& v) {
        v("isTrigger", _isTrigger);
        v("center", _center);
    }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Called by setters of derived types: rebuilds the shape when the collider is live.
    void ShapeChanged();

    bool _isTrigger = false;
    Vector3 _center{0.0f};

private:
    friend class physics::PhysicsModule;
    physics::ShapeId _shape;
    physics::BodyId _staticBody;  // own static body when no Rigidbody carries this collider
    Ref<Rigidbody> _attached;
    Vector3 _syncedPosition{0.0f};  // static colliders: pose last given to the world
    Quaternion _syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    uint32_t _registeredWith = 0;  // serial of the module holding it; 0 when none
    bool _errorLogged = false;
};

}  // namespace engine
