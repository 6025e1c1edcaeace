// Animator: plays an AnimatorController on the bone transforms below its object.
//
// Bones are the object's descendants, found by the path a clip names ("Hips/Spine/Chest"),
// relative to the animator's object ("" is the object itself). They are looked up once, when the
// animator first runs (Awake) or after Rebind(); a path that is not there is an error naming the
// clip and the object, and that bone is skipped while the others animate. The rest pose (the
// bones' local values at binding) fills in what a playing clip does not animate.
//
// Each frame (step 5, after navigation) the animation module steps every active and enabled
// animator by the scaled frame time times `speed`, writes the pose to its bones and then delivers
// the events passed to the IAnimationEventReceiver behaviours of its object.
//
// Parameters are addressed by id, StringToHash(name) (FNV-1a 32-bit, AnimHash.h), or by name.
// Setting a parameter the controller does not have logs a warning once per animator and id.
//
// Culling: AlwaysAnimate writes the pose every frame. CullUpdateTransforms and CullCompletely let
// the module thin the pose writes of an animator far from the viewer or out of view
// (AnimationModule.h); everything else (states, times, events) still steps every frame. Ragdolls,
// whose bones carry bodies, need AlwaysAnimate.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/AnimHash.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/anim/AnimatorStateMachine.h"
#include "engine/anim/Avatar.h"
#include "engine/anim/HumanBodyBones.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace engine {

enum class AnimatorCullingMode { AlwaysAnimate = 0, CullUpdateTransforms = 1, CullCompletely = 2 };

class Animator final : public Behaviour {
public:
    AssetRef<AnimatorController> controller;  // what to play; none: the animator does nothing
    AssetRef<Avatar> avatar;                  // humanoid bone map; none: the controller's avatar
    float speed = 1;                          // playback rate multiplier, >= 0
    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;

    template <class V>
    void Reflect(V& v) {
        v("controller", controller);
        v("avatar", avatar);
        v("speed", speed);
        v("cullingMode", cullingMode);
    }

    static constexpr int StringToHash(std::string_view name) { return AnimStringToHash(name); }

    // ---- parameters --------------------------------------------------------------------------
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(int id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    void SetTrigger(int id);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    float GetFloat(int id) const;
    void SetInteger(int id, int value);
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    int GetInteger(int id) const;
    bool HasParameter(int id) const;

    // ---- states --------------------------------------------------------------------------------
    // Jumps to a state, from `normalizedTime` (default: its start, also when it is already playing).
    // A missing state is an error naming the controller; nothing changes.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
    void Play(int stateHash, int layer = 0, float normalizedTime = 0);
    // Cross-fades over a fraction of the current state's length, or over seconds.
    void CrossFade(std::string_view stateName, float normalizedDuration, int layer = 0,
                   float normalizedOffset = 0);
    void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = 0,
                              float normalizedOffset = 0);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    int layerCount() const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // ---- skeleton ------------------------------------------------------------------------------
    bool isHuman() const;  // the avatar maps at least the hips
    // The bone the avatar names for `bone`, or null (no avatar, unmapped, or not found).
    Transform* GetBoneTransform(HumanBodyBones bone) const;
    // Swaps the controller at run time (null stops animating) and rebinds.
    void SetController(const std::shared_ptr<const AnimatorController>& c);
    // Looks the bones up again and takes their current local values as the rest pose; playback
    // restarts in the default states with default parameters.
    void Rebind();
    bool isBound() const { return _bound; }

    // One step of dt seconds (before `speed`): state machine, pose to bones, events. The module
    // calls this each frame; tests and tools may call it directly.
    void Step(float dt) { Step(dt, true); }
    // With writePose false the bones keep their last pose unless the step fires events; the
    // pose is then stale until a later step writes it or RefreshPose is called.
    void Step(float dt, bool writePose);
    // Writes the pose of the current state to the bones if a thinned step left them behind: the
    // same values a step that wrote its pose would have left.
    void RefreshPose();
    bool poseStale() const { return _poseStale; }

    void Awake() override;
    void OnDisable() override;

private:
    void EnsureBound() const;
    void Bind();
    void WarnMissing(int id, const char* what) const;
    int StateHashOrError(std::string_view name, int layer) const;
    void DispatchEvents();
    void WritePose();
    // Asking ahead for what the next steps read, in stages (the module runs them over its list a
    // few animators ahead): the object itself, then its lists, then its bones. Changes nothing.
    friend class AnimationModule;
    static void PrefetchObject(const Animator* a);
    void PrefetchLists() const;
    void PrefetchBones() const;
    // The root of the object's tree, where the module judges the distance to the viewer from:
    // looked up again only after some transform was re-parented (Transform::parentStamp).
    Transform& ViewRoot();

    // What a step reads comes first, so that it spans few cache lines; the human bone map (most
    // of the object's size) and the warning records come last.
    AnimatorStateMachine _sm;
    std::shared_ptr<const AnimatorController> _bindController;
    std::vector<Ref<Transform>> _bones;  // per bone slot; null when missing
    Pose _pose;
    std::vector<unsigned char> _channels;  // per bone slot: channels any layer animates (bit 1 rot, 2 pos)
    std::vector<AnimatorStateMachine::FiredEvent> _events;
    bool _bound = false;
    bool _poseStale = false;
    Transform* _viewRoot = nullptr;
    uint64_t _viewRootStamp = ~uint64_t(0);
    std::shared_ptr<const Avatar> _bindAvatar;
    mutable std::vector<int> _warned;      // parameter ids already warned about
    std::vector<std::string> _unreceived;  // event names already reported as unreceived
    Ref<Transform> _humanBones[kHumanBoneCount];
};

}  // namespace engine
