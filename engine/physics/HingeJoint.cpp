/*
 * Copies the reflected hinge settings into a description for the physics world; the anchor is
 * scaled on the way, so anchor x 1.5 under a lossy scale of 2 becomes 3.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Reflection.h"

namespace engine {

GS_REGISTER_COMPONENT(HingeJoint);

physics::JointId HingeJoint::Create(physics::PhysicsWorld& world, physics::BodyId self,
                                    physics::BodyId connected) const {
    physics::HingeDesc d;
    d.anchor = _anchor * transform().lossyScale();  // the body frame is unscaled
    d.axis = _axis;
    d.useLimits = useLimits;
    d.min = limits.min;
    d.max = limits.max;
    return world.CreateHinge(self, connected, d);
}

}  // namespace engine
