/*
 * Setters store a value and drop the present constraint through the module, which makes a new one
 * in its next fixed step; enabling only registers the joint.
 */
#include "engine/physics/Joint.h"

#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void Joint::SetConnectedBody(Rigidbody* body) {
    _connectedBody = body;
    Changed();
}
void Joint::SetAnchor(const Vector3& anchor) {
    _anchor = anchor;
    Changed();
}
void Joint::SetAxis(const Vector3& axis) {
    _axis = axis;
    Changed();
}

bool Joint::isConnected() const {
    auto* m = physics::PhysicsModule::Find();
    // The serial test comes first, so an id from another module's world is not looked up in this
    // one.
    return m && _registeredWith == m->serial() && m->world().IsAlive(_joint);
}

void Joint::OnEnable() {
    physics::PhysicsModule::Instance().Register(*this);
}
void Joint::OnDisable() {
    if (auto* m = physics::PhysicsModule::Find()) m->Unregister(*this);
}
void Joint::Changed() {
    _errorLogged = false;
    if (auto* m = physics::PhysicsModule::Find()) m->RebuildJoint(*this);
}

}  // namespace engine
