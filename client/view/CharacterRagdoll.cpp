/*
 * Switches a body between physics-driven and animator-driven bones, and blends from the first to
 * the second when it gets up. Puppet and Animated take effect inside their own setters, while a
 * stand-up is only marked and then worked out by Tick, which LateUpdate calls. The first stand-up
 * tick stores the fallen pose and starts the clip, the second shifts the root so the hips stay
 * where they lay, and from there on stored and animated rotations are mixed until the time runs
 * out. Awake has to come first, because it records the drags that SetStatePuppet puts back.
 */
#include "client/view/CharacterRagdoll.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(CharacterRagdoll);

namespace {
const char* CullingName(engine::AnimatorCullingMode m) {
    switch (m) {
        case engine::AnimatorCullingMode::AlwaysAnimate:
            return "AlwaysAnimate";
        case engine::AnimatorCullingMode::CullUpdateTransforms:
            return "CullUpdateTransforms";
        case engine::AnimatorCullingMode::CullCompletely:
            return "CullCompletely";
    }
    return "?";
}

// Signed angle in degrees from `from` to `to` about `axis` (both vectors in the plane normal to it).
float SignedAngle(const engine::Vector3& from, const engine::Vector3& to, const engine::Vector3& axis) {
    const float lf = glm::length(from), lt = glm::length(to);
    // A vector this short has no usable direction; returning 0 also avoids the division by zero
    // below.
    if (lf < 1e-6f || lt < 1e-6f) return 0;
    // Rounding can push the cosine of parallel vectors slightly past 1, outside the domain of
    // acos.
    const float c = std::clamp(glm::dot(from, to) / (lf * lt), -1.0f, 1.0f);
    const float angle = engine::pmath::Acos(c) * engine::math::kRad2Deg;
    // The cross product supplies the sign. For exactly opposite vectors it is zero, so the result
    // is +180.
    return glm::dot(axis, glm::cross(from, to)) < 0 ? -angle : angle;
}
}  // namespace

engine::Quaternion NlerpRotation(const engine::Quaternion& a, const engine::Quaternion& b, float t) {
    t = engine::math::Clamp01(t);
    // q and -q are the same rotation; a negative dot means the plain mix would take the long way
    // round.
    const engine::Quaternion bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(a * (1 - t) + bb * t);
}

void CharacterRagdoll::Awake() {
    _bonesRotate.assign(blendBones.size(), engine::Quaternion(1, 0, 0, 0));
    _drags.clear();
    // A missing body still stores a zero pair, so that _drags[i] keeps belonging to rbBones[i].
    for (const auto& ref : rbBones) {
        const engine::Rigidbody* rb = ref.get();
        _drags.emplace_back(rb ? rb->drag() : 0.0f, rb ? rb->angularDrag() : 0.0f);
    }
    _state = State::Animated;
    SetRigidbodyActive(false);
    if (engine::Transform* hips = hipsForward.get();
        hips != nullptr && hips->localPosition() != engine::Vector3(0))
        engine::Log::Error("error position", name());
    if (engine::Animator* a = animator.get();
        a != nullptr && a->cullingMode != engine::AnimatorCullingMode::AlwaysAnimate)
        engine::Log::Error(std::string("CharacterRagdoll.InvalidAnimatorCullingMode(current=") +
                               CullingName(a->cullingMode) +
                               ", need=" + CullingName(engine::AnimatorCullingMode::AlwaysAnimate) + ")",
                           name());
}

// Clearing both step markers makes the next stand-up begin again with its capture tick. _stateTime
// is not reset here: it runs on across state changes until that capture tick zeroes it.
void CharacterRagdoll::SetState(State s) {
    _isStateInit = false;
    _subState = 0;
    _state = s;
}

void CharacterRagdoll::SetStatePuppet() {
    SetState(State::Puppet);
    _landed = false;
    // Land may have replaced the drags during the previous flight, so the recorded ones return
    // before the bodies are simulated again. Bodies added to rbBones after Awake have no record
    // and keep what they have.
    for (size_t i = 0; i < rbBones.size() && i < _drags.size(); ++i)
        if (engine::Rigidbody* rb = rbBones[i].get()) {
            rb->SetDrag(_drags[i].x);
            rb->SetAngularDrag(_drags[i].y);
        }
    SetRigidbodyActive(true);
    // A running animator would pose the same bones that physics now moves.
    if (engine::Animator* a = animator.get()) a->SetEnabled(false);
}

void CharacterRagdoll::SetStateAnimated() {
    SetState(State::Animated);
    SetRigidbodyActive(false);
    if (engine::Animator* a = animator.get()) {
        a->SetEnabled(true);
        a->Play("Protective");
    }
}

void CharacterRagdoll::SetRigidbodyActive(bool active) {
    for (const auto& ref : rbBones)
        if (engine::Rigidbody* rb = ref.get()) rb->SetKinematicAndDetectCollisions(!active, active);
}

void CharacterRagdoll::SetRigidbodyVelocity(const engine::Vector3& velocity) {
    for (const auto& ref : rbBones)
        if (engine::Rigidbody* rb = ref.get()) rb->SetVelocity(velocity);
}

bool CharacterRagdoll::IsLiesOnSpine() const {
    const engine::Transform* hips = hipsForward.get();
    return hips != nullptr && glm::dot(hips->forward(), engine::math::kUp) > 0;
}

float CharacterRagdoll::GetHipsRotation(bool isLiesOnSpine) const {
    const engine::Transform* hips = hipsForward.get();
    if (hips == nullptr) return 0;
    engine::Vector3 up = hips->up();
    // On its back, the figure's head-ward axis points opposite to the way it will face once up, so
    // the horizontal part is reversed; face down it is used as it is.
    if (isLiesOnSpine) {
        up.x = -up.x;
        up.z = -up.z;
    }
    up.y = 0;
    // Measuring from the hips axis to forward about the down axis equals turning from forward to
    // the hips axis about +Y, which is the yaw the root needs. If the axis is vertical, nothing is
    // left after flattening and the heading is 0.
    return SignedAngle(up, engine::math::kForward, engine::Vector3(0, -1, 0));
}

void CharacterRagdoll::SaveBonesRotate() {
    _bonesRotate.resize(blendBones.size());
    for (size_t i = 0; i < blendBones.size(); ++i)
        if (engine::Transform* bone = blendBones[i].get()) _bonesRotate[i] = bone->localRotation();
}

// The animated pose is read from the bones themselves, so this relies on the animator having
// rewritten them this frame; otherwise each call would blend its own last result. At t = 0.25 a
// bone is a quarter of the way from the stored rotation to the animated one.
void CharacterRagdoll::Lerp(const std::vector<engine::Ref<engine::Transform>>& bones,
                            const std::vector<engine::Quaternion>& rotations, float t) {
    const size_t n = std::min(bones.size(), rotations.size());
    for (size_t i = 0; i < n; ++i)
        if (engine::Transform* bone = bones[i].get())
            bone->SetLocalRotation(NlerpRotation(rotations[i], bone->localRotation(), t));
}

void CharacterRagdoll::FindRigidbodyer() {
    rbBones.clear();
    for (engine::Rigidbody* rb : GetComponentsInChildren<engine::Rigidbody>(true)) rbBones.emplace_back(rb);
}

// Works from rbBones, so FindRigidbodyer has to run first when both lists are rebuilt.
void CharacterRagdoll::SetBlendBonesOfRigidbodies() {
    blendBones.clear();
    for (const auto& ref : rbBones)
        if (engine::Rigidbody* rb = ref.get()) blendBones.emplace_back(&rb->transform());
}

float CharacterRagdoll::blendWeight() const {
    // Until the capture tick has run, a requested stand-up still shows the fallen pose and reports
    // 0.
    if (_state != State::StandUp || _subState == 0) return _state == State::Animated ? 1.0f : 0.0f;
    return standUpDuration > 0 ? engine::math::Clamp01(_stateTime / standUpDuration) : 1.0f;
}

void CharacterRagdoll::Land() {
    if (landingDrag < 0) return;
    const engine::Transform* hips = hipsForward.get();
    // With no marker or no ground in reach, _landed stays false and Tick probes again next frame.
    if (hips == nullptr || !engine::Physics::Raycast(hips->position(), engine::Vector3(0, -1, 0),
                                                     kLandingProbe, static_cast<uint32_t>(groundMask)))
        return;
    _landed = true;
    for (const auto& ref : rbBones)
        if (engine::Rigidbody* rb = ref.get()) {
            rb->SetDrag(landingDrag);
            rb->SetAngularDrag(landingAngularDrag);
        }
}

void CharacterRagdoll::LateUpdate() {
    Tick(engine::Time::DeltaTime());
}

void CharacterRagdoll::Tick(float dt) {
    _stateTime += dt;
    if (_state == State::Puppet && !_landed) Land();
    if (_state != State::StandUp) return;
    engine::Transform& root = transform();
    engine::Transform* hips = hipsForward.get();
    if (_subState == 0) {
        const engine::Vector3 hipsPosition = hips != nullptr ? hips->position() : root.position();
        // Taken before the animator moves the hips; the next tick needs it to find where the body
        // lay.
        _standUpOffset = hipsPosition - root.position();
        const bool onSpine = IsLiesOnSpine();
        _standUpAngleStart = root.eulerAngles().y;
        _standUpAngleGoal = GetHipsRotation(onSpine);
        _standUpRotationStart = root.rotation();
        _standUpRotationEnd = engine::math::Euler(engine::Vector3(0, _standUpAngleGoal, 0));
        SaveBonesRotate();
        SetRigidbodyActive(false);
        if (engine::Animator* a = animator.get()) {
            a->SetEnabled(true);
            a->Play(onSpine ? "GetUpOfBack" : "GetUpOfFront", 0);
        }
        // The blend is timed from here, and returning now lets the animator pose the body before
        // the first mix.
        _stateTime = 0;
        _subState = 1;
        return;
    }
    if (!_isStateInit) {
        // The animated hips now stand near the root; put them back where the fallen hips lay.
        const engine::Vector3 hipsPosition = hips != nullptr ? hips->position() : root.position();
        // Adds the fallen offset and removes the animated one. With the root at x = 0, fallen hips
        // at 3 and animated hips at 0.2, the root moves by 0 - 0.2 + 3 = 2.8, which brings the
        // hips back to 3. Done once, since repeating it would keep moving the root.
        root.SetPosition(root.position() + (root.position() - hipsPosition + _standUpOffset));
        _isStateInit = true;
    }
    const float t = standUpDuration > 0 ? _stateTime / standUpDuration : 1.0f;
    Lerp(blendBones, _bonesRotate, t);
    root.SetRotation(NlerpRotation(_standUpRotationStart, _standUpRotationEnd, t));
    // Tested after the blend, so the last tick, with t clamped to 1, has already applied the full
    // end pose and heading.
    if (_stateTime > standUpDuration) _state = State::Animated;
}

}  // namespace Client
