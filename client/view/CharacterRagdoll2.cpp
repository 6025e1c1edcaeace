/*
 * Stands a fallen body up without clips, by interpolating from a snapshot of its bones to a
 * recorded pose. SetStateStandUp takes the snapshot, stops the physics and chooses where the root
 * will go; Tick, driven by LateUpdate, then computes every frame from those fixed ends.
 * SaveDefaultState records the target pose in the order of the bone lists, so changing those lists
 * afterwards calls for a new recording.
 */
#include "client/view/CharacterRagdoll2.h"

#include <string>

#include "client/view/CharacterRagdoll.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_RECORD(CharacterRagdoll2State);
GS_REGISTER_COMPONENT(CharacterRagdoll2);

void CharacterRagdoll2::Awake() {
    _from.assign(blendBones.size(), engine::Quaternion(1, 0, 0, 0));
    _fromPosition.assign(blendPosition.size(), engine::Vector3(0));
    SetRigidbodyActive(startPuppetActive);
}

void CharacterRagdoll2::SetRigidbodyActive(bool active) {
    for (engine::Rigidbody* rb : GetComponentsInChildren<engine::Rigidbody>(true))
        rb->SetKinematicAndDetectCollisions(!active, active);
}

void CharacterRagdoll2::SetRigidbodyVelocity(const engine::Vector3& velocity) {
    for (engine::Rigidbody* rb : GetComponentsInChildren<engine::Rigidbody>(true)) rb->SetVelocity(velocity);
}

// Poses are matched to bones by index alone, so both counts must agree: 14 rotations for 15 blend
// bones is refused. Equal counts do not prove equal order.
bool CharacterRagdoll2::PoseFits(const CharacterRagdoll2State& pose) const {
    if (pose.rotations.size() == blendBones.size() && pose.positions.size() == blendPosition.size())
        return true;
    engine::Log::Error("pose '" + pose.ragdollName + "' has " + std::to_string(pose.rotations.size()) +
                           " rotations and " + std::to_string(pose.positions.size()) +
                           " positions; the body has " + std::to_string(blendBones.size()) +
                           " blend bones and " + std::to_string(blendPosition.size()) + " blended positions",
                       name());
    return false;
}

void CharacterRagdoll2::ApplyState(const CharacterRagdoll2State& pose) {
    if (!PoseFits(pose)) return;
    for (size_t i = 0; i < blendBones.size(); ++i)
        if (engine::Transform* t = blendBones[i].get()) t->SetLocalRotation(pose.rotations[i]);
    for (size_t i = 0; i < blendPosition.size(); ++i)
        if (engine::Transform* t = blendPosition[i].get()) t->SetLocalPosition(pose.positions[i]);
}

void CharacterRagdoll2::SaveBonesRotate() {
    _from.resize(blendBones.size());
    _fromPosition.resize(blendPosition.size());
    for (size_t i = 0; i < blendBones.size(); ++i)
        if (engine::Transform* t = blendBones[i].get()) _from[i] = t->localRotation();
    for (size_t i = 0; i < blendPosition.size(); ++i)
        if (engine::Transform* t = blendPosition[i].get()) _fromPosition[i] = t->localPosition();
}

// A second call during a blend returns early; otherwise it would take a half-raised pose as the
// start and restart the clock.
void CharacterRagdoll2::SetStateStandUp() {
    if (_isStandUp) return;
    _isStandUp = true;
    _time = 0;
    SaveBonesRotate();
    SetRigidbodyActive(false);
    _rootFromPosition = transform().position();
    // The root may be far from the bones after a flight, so the target is searched around the
    // hips; without a marker the root itself is used.
    const engine::Vector3 hips = hipsForward ? hipsForward->position() : transform().position();
    engine::nav::NavMeshHit hit;
    if (engine::Navigation::SamplePosition(hips, kNavSearchRadius, &hit)) {
        _rootToPosition = hit.position;
    } else {
        // With no mesh within the radius the body still gets up, at the hips' own position, which
        // may be off the mesh.
        _rootToPosition = hips;
        engine::Log::Warning("zero nav mesh point", name());
    }
}

void CharacterRagdoll2::LateUpdate() {
    Tick(engine::Time::DeltaTime());
}

void CharacterRagdoll2::Tick(float dt) {
    if (!_isStandUp) return;
    _time += dt;
    // Both ends stay fixed during the blend, so the result depends on elapsed time and not on the
    // frame rate: after 0.25 s, u is 0.25.
    const float u = engine::math::Clamp01(_time / kStandUpSeconds);
    const CharacterRagdoll2State* pose = state.get();
    // The same size test as PoseFits, but without its error, which would otherwise be logged every
    // frame. With no pose or an unfitting one, the bones stay as they fell and only the root
    // moves.
    if (pose != nullptr && pose->rotations.size() == blendBones.size() &&
        pose->positions.size() == blendPosition.size()) {
        for (size_t i = 0; i < blendBones.size(); ++i)
            if (engine::Transform* t = blendBones[i].get())
                t->SetLocalRotation(NlerpRotation(_from[i], pose->rotations[i], u));
        for (size_t i = 0; i < blendPosition.size(); ++i)
            if (engine::Transform* t = blendPosition[i].get())
                t->SetLocalPosition(glm::mix(_fromPosition[i], pose->positions[i], u));
    }
    transform().SetPosition(glm::mix(_rootFromPosition, _rootToPosition, u));
    // Checked last, so the tick that passes the limit has already applied u = 1. At exactly one
    // second the blend stays on for one more tick.
    if (_time > kStandUpSeconds) _isStandUp = false;
}

bool CharacterRagdoll2::SaveDefaultState() {
    if (!state) {
        engine::Log::Error("State is Null", name());
        return false;
    }
    // An unnamed pose is free to take; one carrying another object's name is refused, so that
    // body's recording is not overwritten.
    if (!state->ragdollName.empty() && state->ragdollName != gameObject().name()) {
        engine::Log::Error("Invalid state ragdollName", name());
        return false;
    }
    // Recording is an authoring step: it edits the loaded pose asset in place, the same object
    // Assets::LoadMutable would hand out.
    auto pose = std::const_pointer_cast<CharacterRagdoll2State>(state.shared());
    // Claims the pose: from now on only an object with this name can record into it.
    pose->ragdollName = gameObject().name();
    pose->rotations.clear();
    pose->positions.clear();
    // A missing bone records a neutral entry instead of being left out, which keeps the indices
    // aligned and the counts acceptable to PoseFits.
    for (const auto& ref : blendBones)
        pose->rotations.push_back(ref ? ref->localRotation() : engine::Quaternion(1, 0, 0, 0));
    for (const auto& ref : blendPosition)
        pose->positions.push_back(ref ? ref->localPosition() : engine::Vector3(0));
    return true;
}

}  // namespace Client
