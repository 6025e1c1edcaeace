/*
 * Drives the bones of one object from an animation controller. Binding resolves the controller's
 * bone paths and the avatar's human bones to transforms, takes the current local pose as rest pose
 * and hands both to the state machine. The parameter and state calls bind on demand and forward to
 * that machine. Each step advances it, then either writes the evaluated pose to the bones or marks
 * it stale, and finally passes fired events to the object's receivers. Calls that start another
 * state first bring a stale pose up to date.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <span>

#include "engine/anim/IAnimationEventReceiver.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"

namespace engine {

GS_REGISTER_ENUM(AnimatorCullingMode, {{"AlwaysAnimate", AnimatorCullingMode::AlwaysAnimate},
                                       {"CullUpdateTransforms", AnimatorCullingMode::CullUpdateTransforms},
                                       {"CullCompletely", AnimatorCullingMode::CullCompletely}});
GS_REGISTER_COMPONENT(Animator);

namespace {

// The first clip of the controller that animates `path`, for error messages.
std::string ClipUsing(const AnimatorController& c, const std::string& path) {
    for (const auto& layer : c.layers)
        for (const auto& st : layer.states) {
            if (!st.clip) continue;
            for (const auto& curve : st.clip->curves)
                if (curve.path == path) return st.clip->assetPath;
        }
    return "?";
}

// An empty path stands for the root object itself, so it must not reach the lookup by name.
Transform* FindBone(Transform& root, const std::string& path) {
    return path.empty() ? &root : root.Find(path);
}

}  // namespace

void Animator::Awake() {
    EnsureBound();
}

// Const getters may be the first call on an animator, even before Awake, so binding happens lazily
// here and the const is cast away. Once bound this costs one flag test.
void Animator::EnsureBound() const {
    if (!_bound) const_cast<Animator*>(this)->Bind();
}

// Binds again even when already bound. Step notices a changed controller but not a changed avatar
// or bone tree, so those take effect through this call.
void Animator::Rebind() {
    Bind();
}

// Binds at once, so parameters can be set right after the call and the next Step finds the
// controller unchanged. Null leaves the animator without a controller, and Step then does nothing.
void Animator::SetController(const std::shared_ptr<const AnimatorController>& c) {
    controller = c ? AssetRef<AnimatorController>(c->assetPath, c) : AssetRef<AnimatorController>();
    Bind();
}

// Rebuilds everything derived from the controller and avatar. _bones, _channels and the pose
// arrays share the index of the controller's bonePaths, so they have to be refilled together. A
// pose still waiting to be written is dropped, and the rest pose is read from the bones as they
// stand now.
void Animator::Bind() {
    _bound = true;
    _poseStale = false;
    _bones.clear();
    _warned.clear();
    _bindController = controller.shared();
    // The animator's own avatar wins over the one the controller carries; with neither, there are
    // no human bones.
    _bindAvatar = avatar ? avatar.shared() : (_bindController ? _bindController->avatar : nullptr);

    for (auto& b : _humanBones) b.reset();
    if (_bindAvatar) {
        for (int i = 0; i < kHumanBoneCount; ++i) {
            const std::string& path = _bindAvatar->bonePaths[i];
            if (path.empty()) continue;
            Transform* t = FindBone(transform(), path);
            if (!t)
                Log::Error("Animator: avatar '" + _bindAvatar->assetPath + "' maps " +
                               std::string(HumanBoneName(static_cast<HumanBodyBones>(i))) + " to '" + path +
                               "', which is not below '" + name() + "'",
                           name());
            // Null after a failed lookup, so GetBoneTransform returns null for this bone.
            _humanBones[i] = t;
        }
    }

    if (!_bindController) {
        // _bones is already empty here, so the old channel and pose arrays are not read while no
        // controller is bound.
        _sm.Init(nullptr, Pose{});
        return;
    }
    const AnimatorController& c = *_bindController;
    Pose rest;
    rest.Resize(c.bonePaths.size());
    _bones.resize(c.bonePaths.size());
    for (size_t i = 0; i < c.bonePaths.size(); ++i) {
        Transform* t = FindBone(transform(), c.bonePaths[i]);
        if (!t) {
            Log::Error("Animator: clip '" + ClipUsing(c, c.bonePaths[i]) + "' (controller '" + c.assetPath +
                           "') animates bone '" + c.bonePaths[i] + "', which is not below '" + name() + "'",
                       name());
            // The slot stays null rather than being removed, which keeps later bones at their
            // index; WritePose skips it.
            continue;
        }
        _bones[i] = t;
        rest.rotations[i] = t->localRotation();
        rest.positions[i] = t->localPosition();
    }
    // Union of the layer masks per bone: bit 1 is rotation, bit 2 is position. If one layer has 1
    // for a bone and another has 2, the bone gets 3 and both are written.
    _channels.assign(c.bonePaths.size(), 0);
    for (const auto& layer : c.layers)
        for (size_t i = 0; i < c.bonePaths.size(); ++i) _channels[i] |= layer.mask[i];
    _sm.Init(_bindController, rest);
    _pose = rest;
    // Room for the events of a busy step, so that the first step that fires some (often long
    // after the object came out of a pool) does not allocate.
    _events.reserve(8);
}

// ---- parameters ------------------------------------------------------------------------------

void Animator::WarnMissing(int id, const char* what) const {
    // One warning per id until the next Bind, whatever the type asked for, so a call made every
    // frame does not flood the log.
    if (std::find(_warned.begin(), _warned.end(), id) != _warned.end()) return;
    _warned.push_back(id);
    const AnimatorController* c = _sm.controller();
    // The hash is shown when the id is unknown. If the parameter exists but the call was refused,
    // its name is shown instead.
    std::string pname = "hash " + std::to_string(id);
    if (c)
        if (int i = c->FindParameter(id); i >= 0) pname = "'" + c->parameters[i].name + "'";
    Log::Warning(std::string("Animator: ") + (c ? "controller '" + c->assetPath + "'" : "no controller") +
                     " has no " + what + " parameter " + pname,
                 name());
}

void Animator::SetBool(int id, bool value) {
    EnsureBound();
    if (!_sm.SetBool(id, value)) WarnMissing(id, "bool");
}
bool Animator::GetBool(int id) const {
    EnsureBound();
    // The value returned when the parameter is missing; the other getters fall back to 0 in the
    // same way.
    bool v = false;
    if (!_sm.GetBool(id, v)) WarnMissing(id, "bool");
    return v;
}
void Animator::SetTrigger(int id) {
    EnsureBound();
    if (!_sm.SetTrigger(id)) WarnMissing(id, "trigger");
}
void Animator::ResetTrigger(int id) {
    EnsureBound();
    if (!_sm.ResetTrigger(id)) WarnMissing(id, "trigger");
}
void Animator::SetFloat(int id, float value) {
    EnsureBound();
    if (!_sm.SetFloat(id, value)) WarnMissing(id, "float");
}
float Animator::GetFloat(int id) const {
    EnsureBound();
    float v = 0;
    if (!_sm.GetFloat(id, v)) WarnMissing(id, "float");
    return v;
}
void Animator::SetInteger(int id, int value) {
    EnsureBound();
    if (!_sm.SetInteger(id, value)) WarnMissing(id, "int");
}
int Animator::GetInteger(int id) const {
    EnsureBound();
    int v = 0;
    if (!_sm.GetInteger(id, v)) WarnMissing(id, "int");
    return v;
}
bool Animator::HasParameter(int id) const {
    EnsureBound();
    return _sm.controller() && _sm.controller()->FindParameter(id) >= 0;
}

// ---- states ----------------------------------------------------------------------------------

int Animator::StateHashOrError(std::string_view stateName, int layer) const {
    EnsureBound();
    const AnimatorController* c = _sm.controller();
    const int hash = StringToHash(stateName);
    if (c && c->FindState(layer, hash) >= 0) return hash;
    Log::Error("Animator: " + (c ? "controller '" + c->assetPath + "'" : std::string("no controller")) +
                   " has no state '" + std::string(stateName) + "' in layer " + std::to_string(layer),
               name());
    return 0;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    // The pose is refreshed before the state changes, because evaluating afterwards would no
    // longer give the state being left.
    if (const int h = StateHashOrError(stateName, layer)) {
        RefreshPose();
        _sm.Play(h, layer, normalizedTime);
    }
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    EnsureBound();
    RefreshPose();  // the bones show the state being left, as after a full step
    if (!_sm.Play(stateHash, layer, normalizedTime))
        Log::Error("Animator: " +
                       (_sm.controller() ? "controller '" + _sm.controller()->assetPath + "'"
                                         : std::string("no controller")) +
                       " has no state with hash " + std::to_string(stateHash) + " in layer " +
                       std::to_string(layer),
                   name());
}

void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer,
                         float normalizedOffset) {
    RefreshPose();
    // The duration is a fraction of the current state's length: 0.25 of a state of length 2 fades
    // over 0.5 seconds.
    if (const int h = StateHashOrError(stateName, layer))
        _sm.CrossFadeInFixedTime(h, normalizedDuration * _sm.GetCurrentStateInfo(layer).length, layer,
                                 normalizedOffset);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer,
                                    float normalizedOffset) {
    RefreshPose();
    if (const int h = StateHashOrError(stateName, layer))
        _sm.CrossFadeInFixedTime(h, seconds, layer, normalizedOffset);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    EnsureBound();
    return _sm.GetCurrentStateInfo(layer);
}
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    EnsureBound();
    return _sm.GetNextStateInfo(layer);
}
bool Animator::IsInTransition(int layer) const {
    EnsureBound();
    return _sm.IsInTransition(layer);
}
int Animator::layerCount() const {
    EnsureBound();
    return _sm.layerCount();
}
float Animator::GetLayerWeight(int layer) const {
    EnsureBound();
    return _sm.GetLayerWeight(layer);
}
void Animator::SetLayerWeight(int layer, float weight) {
    EnsureBound();
    _sm.SetLayerWeight(layer, weight);
}

// ---- skeleton --------------------------------------------------------------------------------

bool Animator::isHuman() const {
    EnsureBound();
    return _bindAvatar && _bindAvatar->IsHuman();
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    EnsureBound();
    const int i = static_cast<int>(bone);
    // Keeps out values that are not real bones, such as a count or a negative marker cast to the
    // enum.
    if (i < 0 || i >= kHumanBoneCount) return nullptr;
    return _humanBones[i].get();
}

// ---- stepping --------------------------------------------------------------------------------

void Animator::Step(float dt, bool writePose) {
    EnsureBound();
    // A controller swapped through the field (a tool, a test) takes effect here.
    if (controller.shared() != _bindController) Bind();
    const AnimatorController* c = _sm.controller();
    // The bones are left untouched without a controller.
    if (!c) return;
    _events.clear();
    // A negative speed counts as 0, so it freezes the animation instead of playing it backwards.
    _sm.Update(dt * std::max(speed, 0.0f), _events);
    // Receivers of events may read bones (where a blow lands): those steps always write.
    if (writePose || !_events.empty())
        WritePose();
    else
        _poseStale = true;
    // Comes last because receivers may rebind or step this animator, which would change the events
    // and pose used above.
    if (!_events.empty()) DispatchEvents();
}

void Animator::RefreshPose() {
    // Costs nothing when the last step wrote its pose, so readers of bones can call it freely.
    if (_poseStale && _sm.controller()) WritePose();
}

void Animator::OnDisable() {
    // A disabled animator leaves its bones where a full-rate one would have.
    RefreshPose();
}

namespace {
template <class T>
void PrefetchData(const std::vector<T>& v) {
#if defined(__GNUC__) || defined(__clang__)
    // Fetches just the start of the array. Reading the vector's own fields needs the object
    // itself, which PrefetchObject asked for earlier.
    if (!v.empty()) __builtin_prefetch(v.data());
#endif
}
}  // namespace

void Animator::PrefetchObject(const Animator* a) {
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // Members declared before _bindAvatar are the ones fetched, so moving members in the class
    // changes what gets prefetched.
    constexpr size_t kHotEnd = offsetof(Animator, _bindAvatar);
#pragma GCC diagnostic pop
    // The pointer is not dereferenced: a stale one is harmless.
    const char* p = reinterpret_cast<const char*>(a);
    // One request per 64 bytes: an end of 200 would fetch offsets 0, 64, 128 and 192.
    for (size_t at = 0; at < kHotEnd; at += 64) __builtin_prefetch(p + at);
#else
    (void)a;
#endif
}

// Caches the root so that the parent chain is not walked each frame. The pointer is used only
// while the stamp matches; otherwise it is looked up again before being dereferenced.
Transform& Animator::ViewRoot() {
    const uint64_t stamp = Transform::parentStamp();
    if (_viewRoot == nullptr || _viewRootStamp != stamp) {
        _viewRoot = &transform().root();
        _viewRootStamp = stamp;
    }
    return *_viewRoot;
}

void Animator::PrefetchLists() const {
    _sm.Prefetch();
    // Where the module reads the root's world position (a stale pointer never faults).
    if (_viewRoot != nullptr) Transform::PrefetchForRead(_viewRoot);
    PrefetchData(_bones);
    PrefetchData(_channels);
    PrefetchData(_pose.rotations);
    PrefetchData(_pose.positions);
}

void Animator::PrefetchBones() const {
#if defined(__GNUC__) || defined(__clang__)
    const auto& slots = detail::ObjectSlots();
    for (const Ref<Transform>& bone : _bones) {
        // The index is checked first because a reference to no object need not have a slot inside
        // the table.
        if (bone.slot() < slots.size()) __builtin_prefetch(&slots[bone.slot()]);
        Transform::PrefetchForWrite(bone.rawPointer());
    }
#endif
}

void Animator::WritePose() {
    _poseStale = false;
    // Evaluates into the member pose, so its arrays are reused from step to step.
    _sm.Evaluate(_pose);
    const size_t n = _bones.size();
    for (size_t i = 0; i < n; ++i) {
        Transform* t = _bones[i].get();
        // Either the path was not found when binding or the bone has been destroyed since.
        if (!t) continue;
        const unsigned char channels = _channels[i];
        // Channels that no layer animates are skipped, so values set by other code survive.
        if (channels & 1) t->SetLocalRotation(_pose.rotations[i]);
        if (channels & 2) t->SetLocalPosition(_pose.positions[i]);
    }
}

// Works on local copies of receivers and events, since a callback may re-enter Step, which clears
// _events, or Bind, which replaces the controller.
void Animator::DispatchEvents() {
    // Receivers are gathered per step: behaviours may come, go or toggle between frames. Both
    // lists live on the stack for the usual few entries, so a step with events allocates nothing.
    constexpr size_t kInline = 8;
    IAnimationEventReceiver* inlineReceivers[kInline];
    std::vector<IAnimationEventReceiver*> moreReceivers;
    size_t receiverCount = 0;
    gameObject().ForEachComponent<Behaviour>([&](Behaviour& b) {
        auto* r = ComponentCast<IAnimationEventReceiver>(&b);
        // Disabled behaviours are left out when the list is gathered, before the first event is
        // delivered.
        if (!r || !b.isActiveAndEnabled()) return;
        if (receiverCount < kInline)
            inlineReceivers[receiverCount] = r;
        else
            moreReceivers.push_back(r);
        ++receiverCount;
    });
    // Copy: a receiver may step or rebind this animator.
    AnimatorStateMachine::FiredEvent inlineEvents[kInline];
    std::vector<AnimatorStateMachine::FiredEvent> moreEvents;
    if (_events.size() <= kInline)
        std::copy(_events.begin(), _events.end(), inlineEvents);
    else
        moreEvents = _events;
    // Events sit wholly in one store: 8 fit inline, 9 all go to the vector. Receivers are split
    // instead: with 10, the last two are in the vector, and index 9 reads its entry 1.
    const std::span<const AnimatorStateMachine::FiredEvent> events =
        _events.size() <= kInline
            ? std::span<const AnimatorStateMachine::FiredEvent>(inlineEvents, _events.size())
            : std::span<const AnimatorStateMachine::FiredEvent>(moreEvents);
    auto forReceivers = [&](auto&& call) {
        for (size_t i = 0; i < receiverCount; ++i)
            call(i < kInline ? inlineReceivers[i] : moreReceivers[i - kInline]);
    };
    const bool noReceiver = receiverCount == 0;
    // Fired events point into the controller's clips. This extra reference keeps them valid if a
    // receiver swaps the controller in the middle of the loop.
    const auto keepClipsAlive = _bindController;
    for (const auto& fired : events) {
        if (noReceiver) {
            const std::string& fn = fired.event->functionName;
            // Each function name is reported once per animator; Bind does not clear this list, so
            // rebinding does not repeat the warning.
            if (std::find(_unreceived.begin(), _unreceived.end(), fn) == _unreceived.end()) {
                _unreceived.push_back(fn);
                Log::Warning("Animator: event '" + fn + "' has no receiver on '" + name() + "'", name());
            }
            continue;
        }
        forReceivers([&](IAnimationEventReceiver* r) { r->OnAnimationEvent(*fired.event); });
    }
}

}  // namespace engine
