/*
 * Describes the joint from its current fields each time one is created and hands that to the world
 * with both bodies.
 */
#include "engine/physics/CharacterJoint.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Reflection.h"

namespace engine {

GS_REGISTER_COMPONENT(CharacterJoint);

physics::JointId CharacterJoint::Create(physics::PhysicsWorld& world, physics::BodyId self,
                                        physics::BodyId connected) const {
    physics::ConeTwistDesc d;
    d.anchor = _anchor * transform().lossyScale();  // the body frame is unscaled
    // Axes are directions, so unlike the anchor they are passed without the scale.
    d.axis = _axis;
    d.swingAxis = swingAxis;
    d.lowTwist = lowTwistLimit;
    d.highTwist = highTwistLimit;
    d.swing1 = swing1Limit;
    d.swing2 = swing2Limit;
    return world.CreateConeTwist(self, connected, d);
}

}  // namespace engine
