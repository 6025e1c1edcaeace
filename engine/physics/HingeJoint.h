// HingeJoint: turns about `axis` through `anchor`, optionally within limits measured from the
// pose at which the joint is made.
//
// JSON fields: Joint's, plus "useLimits" (bool; false) and "limits" ({"min": degrees, "max":
// degrees}; -45, 45).
#pragma once

#include "engine/physics/Joint.h"

namespace engine {

struct JointLimits {
    float min = -45.0f;  // degrees
    float max = 45.0f;   // degrees
    template <class V>
    void Reflect(V& v) {
        v("min", min);
        v("max", max);
    }
};

class HingeJoint final : public Joint {
public:
    bool useLimits = false;
    JointLimits limits;

    template <class V>
    void Reflect(V& v) {
        Joint::Reflect(v);
        v("useLimits", useLimits);
        v("limits", limits);
    }
    void Apply() { Changed(); }

protected:
    physics::JointId Create(physics::PhysicsWorld& world, physics::BodyId self,
                            physics::BodyId connected) const override;
};

}  // namespace engine
