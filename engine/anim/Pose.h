// A pose: one local rotation and position per bone slot of a controller's rig. Slots follow the
// controller's bone list, so every animator of a controller shares the slot order and clips are
// bound to slots once per controller, not once per animator.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Pose {
    std::vector<Quaternion> rotations;  // local rotation per bone slot
    std::vector<Vector3> positions;     // local position per bone slot, metres

    size_t size() const { return rotations.size(); }
    void Resize(size_t n) {
        rotations.assign(n, math::Identity());
        positions.assign(n, Vector3(0));
    }
};

namespace anim {

// Normalised linear interpolation, taking the short way round; cheap and, for the small angles
// between blended poses, indistinguishable from slerp.
inline Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t) {
    const float sign = glm::dot(a, b) < 0.0f ? -1.0f : 1.0f;
    Quaternion q = a * (1.0f - t) + b * (t * sign);
    const float len2 = glm::dot(q, q);
    return len2 > 1e-12f ? q * (1.0f / std::sqrt(len2)) : a;
}

// out = lerp(out, other, weight) on the slots where mask (bit 1 rotation, bit 2 position) is set;
// an empty mask means every slot and channel.
void BlendPose(Pose& out, const Pose& other, float weight, const std::vector<unsigned char>* mask = nullptr);

}  // namespace anim
}  // namespace engine
