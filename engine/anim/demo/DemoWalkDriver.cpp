/*
 * Turns the object's movement per frame into a smoothed ground speed and from that into a walking
 * flag, telling the animator only when the flag changes.
 */
#include "engine/anim/demo/DemoWalkDriver.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/scene/Reflection.h"

namespace engine {

GS_REGISTER_COMPONENT(DemoWalkDriver);

void DemoWalkDriver::Start() {
    if (!animator) animator = GetComponentInChildren<Animator>();
    _last = transform().position();
}

void DemoWalkDriver::LateUpdate() {
    const float dt = Time::DeltaTime();
    const Vector3 p = transform().position();
    if (dt > 0) {
        // Height is left out, so falling or riding a lift does not count as walking.
        const float instant = glm::length(Vector3(p.x - _last.x, 0, p.z - _last.z)) / dt;
        // A 0.025 s frame closes 0.2 of the gap; the cap at 1 keeps a long frame from
        // overshooting.
        _speed += (instant - _speed) * std::min(1.0f, dt * 8.0f);  // about an eighth of a second
    }
    _last = p;
    // At the default limits, 0.2 m/s keeps whichever state is current.
    const bool walking = _walking ? _speed > stopSpeed : _speed > startSpeed;
    if (walking != _walking) {
        _walking = walking;
        if (Animator* a = animator.get()) a->SetBool(AnimStringToHash("isWalk"), walking);
    }
}

}  // namespace engine
