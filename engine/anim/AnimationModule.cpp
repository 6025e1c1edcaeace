#include "engine/anim/AnimationModule.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/anim/AnimAssetKinds.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/scene/Reflection.h"

namespace engine {

namespace {
AnimationModule::ViewerSource& Viewer() {
    static AnimationModule::ViewerSource source;
    return source;
}
}  // namespace

void AnimationModule::SetViewerSource(ViewerSource source) {
    Viewer() = std::move(source);
}

void AnimationModule::Animate() {
    const float dt = Time::DeltaTime();
    AnimationViewer viewer;
    const bool thin = Viewer() && Viewer()(viewer);
    const float fullRate2 = viewer.fullRateDistance * viewer.fullRateDistance;
    ++_frame;
    // By index and up to the count at the start: event receivers may instantiate new animators
    // (they start next frame), and destroyed ones merely turn null until pruned below.
    const size_t n = _animators.size();
    bool anyGone = false;
    // The animators and their bones are spread over the heap, and a step is short next to the
    // cache misses it would wait for: each is asked for a few animators ahead, in stages.
    auto ahead = [&](size_t at) { return at < n ? _animators[at].get() : nullptr; };
    for (size_t i = 0; i < n; ++i) {
        if (i + 3 < n) Animator::PrefetchObject(_animators[i + 3].rawPointer());
        if (const Animator* b = ahead(i + 2)) b->PrefetchLists();
        if (const Animator* b = ahead(i + 1)) b->PrefetchBones();
        Animator* a = _animators[i].get();
        if (!a) {
            anyGone = true;
            continue;
        }
        if (!a->isActiveAndEnabled()) continue;
        bool writePose = true;
        if (thin && a->cullingMode != AnimatorCullingMode::AlwaysAnimate) {
            // Where the object tree stands: its root's world placement is usually up to date
            // (moved by navigation, read by physics), the animated object's own is not.
            const Vector3 to = a->ViewRoot().position() - viewer.position;
            const float d2 = glm::dot(to, to);
            const bool seen = viewer.Sees(to);
            if (d2 > fullRate2 || !seen) {
                const unsigned interval = seen ? kFarInterval : kHiddenInterval;
                // Spread over the frames by position in the list, so each frame writes a share.
                writePose = (_frame + unsigned(i)) % interval == 0;
            }
        }
        a->Step(dt, writePose);
    }
    if (anyGone)
        _animators.erase(
            std::remove_if(_animators.begin(), _animators.end(), [](const Ref<Animator>& r) { return !r; }),
            _animators.end());
}

void AnimationModule::OnComponentAdded(Component& component) {
    if (auto* a = dynamic_cast<Animator*>(&component)) _animators.emplace_back(a);
}

void AnimationModule::OnComponentRemoved(Component& component) {
    if (auto* a = dynamic_cast<Animator*>(&component))
        _animators.erase(std::remove(_animators.begin(), _animators.end(), Ref<Animator>(a)),
                         _animators.end());
}

void AnimationModule::OnSceneUnloading(Scene&) {
    _animators.erase(
        std::remove_if(_animators.begin(), _animators.end(), [](const Ref<Animator>& r) { return !r; }),
        _animators.end());
}

void RegisterAnimationModule() {
    RegisterAnimAssetKinds();
    // Animator.cpp registers the same type through its macro, so the lookup avoids a second
    // registration when that one is already in place.
    if (!TypeRegistry::Find("Animator")) RegisterComponent<Animator>("Animator");
    EngineModules::Register(std::make_unique<AnimationModule>());
}

}  // namespace engine
