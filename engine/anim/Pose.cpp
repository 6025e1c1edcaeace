/*
 * Moves one pose toward another in place, over the slots both have; further slots of the output
 * keep their values.
 */
#include "engine/anim/Pose.h"

namespace engine::anim {

void BlendPose(Pose& out, const Pose& other, float weight, const std::vector<unsigned char>* mask) {
    const size_t n = std::min(out.size(), other.size());
    if (weight <= 0) return;
    // A mask that is not empty needs an entry for each blended slot, since it is indexed without a
    // check.
    const bool all = !mask || mask->empty();
    if (weight >= 1 && all) {
        std::copy_n(other.rotations.begin(), n, out.rotations.begin());
        std::copy_n(other.positions.begin(), n, out.positions.begin());
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const unsigned char m = all ? 3 : (*mask)[i];
        if (m & 1) out.rotations[i] = Nlerp(out.rotations[i], other.rotations[i], weight);
        // With weight 0.25, a coordinate of 2 blended toward 6 becomes 3.
        if (m & 2) out.positions[i] += (other.positions[i] - out.positions[i]) * weight;
    }
}

}  // namespace engine::anim
