// CharacterJoint: a ball-and-socket joint for ragdoll limbs. The limb twists about `axis` within
// [lowTwistLimit, highTwistLimit] and swings within swing1Limit about `swingAxis` and swing2Limit
// about the axis orthogonal to both. Angles are measured from the pose at which the joint is made.
//
// JSON fields: Joint's, plus "swingAxis" (Vector3; default 0, 1, 0), "lowTwistLimit" (degrees;
// -20), "highTwistLimit" (degrees; 70), "swing1Limit" and "swing2Limit" (degrees, 0..180; 40).
#pragma once

#include "engine/physics/Joint.h"

namespace engine {

class CharacterJoint final : public Joint {
public:
    Vector3 swingAxis{0.0f, 1.0f, 0.0f};
    float lowTwistLimit = -20.0f;
    float highTwistLimit = 70.0f;
    float swing1Limit = 40.0f;
    float swing2Limit = 40.0f;

    template <class V>
    void Reflect(V& v) {
        Joint::Reflect(v);
        v("swingAxis", swingAxis);
        v("lowTwistLimit", lowTwistLimit);
        v("highTwistLimit", highTwistLimit);
        v("swing1Limit", swing1Limit);
        v("swing2Limit", swing2Limit);
    }
    // Applies changed limits to a live joint.
    void Apply() { Changed(); }

protected:
    physics::JointId Create(physics::PhysicsWorld& world, physics::BodyId self,
                            physics::BodyId connected) const override;
};

}  // namespace engine
