/*
 * Spins its transform about a local axis, scaled by frame time; a near-zero axis leaves it still.
 */
#include "engine/render/Rotator.h"

#include "engine/core/Time.h"

namespace engine {

GS_REGISTER_COMPONENT(Rotator);

void Rotator::Update() {
    if (glm::length(axis) < 1e-6f) return;
    transform().SetLocalRotation(transform().localRotation() *
                                 math::AngleAxis(degreesPerSecond * Time::DeltaTime(), axis));
}

}  // namespace engine
