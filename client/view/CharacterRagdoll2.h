// CharacterRagdoll2: a launched unit's body that stands up without an animator, by blending its
// bones (local rotations and positions) and its root towards a recorded standing pose
// (CharacterRagdoll2State) over one second. The root goes to the navmesh point nearest the hips,
// so the unit that replaces the body starts on the mesh. A stand-up request during a blend is
// ignored; SetStatePuppet turns physics on without ending a running blend.
#pragma once

#include <vector>

#include "client/view/CharacterRagdoll2State.h"
#include "engine/core/Math.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace Client {

class CharacterRagdoll2 final : public engine::Behaviour {
public:
    static constexpr float kStandUpSeconds = 1;
    static constexpr float kNavSearchRadius = 5;  // metres around the hips

    engine::Ref<engine::Transform> hipsForward;
    std::vector<engine::Ref<engine::Transform>> blendBones;     // local rotation blended
    std::vector<engine::Ref<engine::Transform>> blendPosition;  // local position blended
    bool startPuppetActive = false;                             // physics on at creation
    engine::AssetRef<CharacterRagdoll2State> state;             // the standing pose

    void SetStateStandUp();
    void SetStatePuppet() { SetRigidbodyActive(true); }
    void SetRigidbodyActive(bool active);
    void SetRigidbodyVelocity(const engine::Vector3& velocity);
    // Puts the pose on at once. A pose recorded from a different bone list is refused with an error.
    void ApplyState(const CharacterRagdoll2State& pose);
    void SaveBonesRotate();
    // Authoring: records the current pose into `state` (which must be empty or this body's own).
    // False, with an error, when refused.
    bool SaveDefaultState();

    bool isStandingUp() const { return _isStandUp; }
    const engine::Vector3& rootToPosition() const { return _rootToPosition; }

    void Tick(float dt);
    void Awake() override;
    void LateUpdate() override;

    template <class V>
    void Reflect(V& v) {
        v("hipsForward", hipsForward);
        v("blendBones", blendBones);
        v("blendPosition", blendPosition);
        v("startPuppetActive", startPuppetActive);
        v("state", state);
    }

private:
    bool PoseFits(const CharacterRagdoll2State& pose) const;

    std::vector<engine::Quaternion> _from;
    std::vector<engine::Vector3> _fromPosition;
    engine::Vector3 _rootFromPosition{0};
    engine::Vector3 _rootToPosition{0};
    bool _isStandUp = false;
    float _time = 0;
};

}  // namespace Client
