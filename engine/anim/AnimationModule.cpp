/*
 * Keeps the list of live animators and steps it once a frame. The component hooks add and remove
 * entries, Animate walks them in list order, and entries that have turned null are pruned after a
 * frame's walk or when a scene unloads.
 */
#include "engine/anim/AnimationModule.h"

#include <algorithm>
#include <memory>

#include "engine/anim/AnimAssetKinds.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/scene/Reflection.h"

namespace engine {

void AnimationModule::Animate() {
    const float dt = Time::DeltaTime();
    // By index and up to the count at the start: event receivers may instantiate new animators
    // (they start next frame), and destroyed ones merely turn null until pruned below.
    const size_t n = _animators.size();
    bool anyGone = false;
    for (size_t i = 0; i < n; ++i) {
        Animator* a = _animators[i].get();
        if (!a) {
            anyGone = true;
            continue;
        }
        if (a->isActiveAndEnabled()) a->Step(dt);
    }
    // Erased only after the walk, since erasing inside it would shift the indices; remove_if keeps
    // the survivors in their stepping order.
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
