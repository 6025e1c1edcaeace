// CharacterRagdoll: a launched unit's body that stands up with a get-up animation. States:
//   Puppet   - bone bodies simulated, animator off (in flight and while lying);
//   StandUp  - first frame: record the fallen pose, pick "GetUpOfBack"/"GetUpOfFront" from how the
//              hips lie, physics off; then blend every bone from the fallen pose into the animation
//              over standUpDuration seconds while the root turns to the hips' heading;
//   Animated - animator only (the slingshot pose "Protective", or the end of the get-up clip).
// The blend runs in LateUpdate, after the animator has posed the body for the frame, so it always
// starts from this frame's animated pose. Stored poses are allocated once, at Awake.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace Client {

class CharacterRagdoll final : public engine::Behaviour {
public:
    enum class State : int32_t { Puppet = 0, StandUp = 1, Animated = 2 };

    engine::Ref<engine::Animator> animator;               // slingshot pose and get-up clips
    engine::Ref<engine::Transform> hipsForward;           // marker at the hips; local position must be zero
    std::vector<engine::Ref<engine::Rigidbody>> rbBones;  // the bone bodies
    std::vector<engine::Ref<engine::Transform>> blendBones;  // bones blended while standing up
    float standUpDuration = 1;                               // seconds of the blend
    // Landing: once the hips come down within kLandingProbe of ground in `groundMask`, every bone
    // takes these drags (1/s) until the next launch, so a body stops about where it comes down
    // instead of sliding on at its flight speed. A negative landingDrag turns this off.
    int32_t groundMask = 1;
    float landingDrag = -1;
    float landingAngularDrag = 0;
    static constexpr float kLandingProbe = 0.35f;  // metres below the hips marker

    void SetState(State s);
    void SetStateStandUp() { SetState(State::StandUp); }
    void SetStatePuppet();
    void SetStateAnimated();
    void SetRigidbodyActive(bool active);
    void SetRigidbodyVelocity(const engine::Vector3& velocity);

    // The body lies on its back: the hips marker's forward points up.
    bool IsLiesOnSpine() const;
    // Heading (degrees) the figure faces once standing, from the hips marker's up axis.
    float GetHipsRotation(bool isLiesOnSpine) const;
    void SaveBonesRotate();
    // Each bone's local rotation = nlerp(rotations[i], its current local rotation, t), t clamped.
    static void Lerp(const std::vector<engine::Ref<engine::Transform>>& bones,
                     const std::vector<engine::Quaternion>& rotations, float t);

    // Authoring: every rigid body of the object and its children; blendBones from those bodies.
    void FindRigidbodyer();
    void SetBlendBonesOfRigidbodies();

    State state() const { return _state; }
    float stateTime() const { return _stateTime; }
    int subState() const { return _subState; }
    // Weight of the animated pose in the stand-up blend (0 fallen .. 1 animated).
    float blendWeight() const;

    // One frame of the state machine; LateUpdate calls it with the frame time.
    void Tick(float dt);

    void Awake() override;
    void LateUpdate() override;

    template <class V>
    void Reflect(V& v) {
        v("animator", animator);
        v("hipsForward", hipsForward);
        v("rbBones", rbBones);
        v("blendBones", blendBones);
        v("standUpDuration", standUpDuration);
        v("groundMask", groundMask);
        v("landingDrag", landingDrag);
        v("landingAngularDrag", landingAngularDrag);
    }

private:
    void Land();  // in flight: takes the landing drags when the hips are down

    State _state = State::Animated;
    float _stateTime = 0;
    int32_t _subState = 0;
    bool _isStateInit = false;
    engine::Vector3 _standUpOffset{0};
    float _standUpAngleStart = 0;
    float _standUpAngleGoal = 0;
    engine::Quaternion _standUpRotationStart{1, 0, 0, 0};
    engine::Quaternion _standUpRotationEnd{1, 0, 0, 0};
    std::vector<engine::Quaternion> _bonesRotate;  // the fallen pose, one per blend bone
    std::vector<engine::Vector2> _drags;           // authored drag and angular drag, one per bone
    bool _landed = false;                          // in this flight the landing drags are on
};

// Normalised linear interpolation of rotations along the shorter arc, t clamped to [0, 1].
engine::Quaternion NlerpRotation(const engine::Quaternion& a, const engine::Quaternion& b, float t);

}  // namespace Client
