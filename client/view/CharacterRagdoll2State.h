// CharacterRagdoll2State: a standing pose recorded from one ragdoll body, the goal of its stand-up
// blend. Arrays follow the body's blendBones / blendPosition lists entry by entry.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Client {

struct CharacterRagdoll2State {
    std::vector<engine::Quaternion> rotations;  // local rotations, one per blendBones entry
    std::vector<engine::Vector3> positions;     // local positions, one per blendPosition entry
    std::string ragdollName;                    // the body it was recorded from; empty until recorded

    template <class V>
    void Reflect(V& v) {
        v("rotations", rotations);
        v("positions", positions);
        v("ragdollName", ragdollName);
    }
};

}  // namespace Client
