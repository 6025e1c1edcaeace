// The animation engine module: steps every active and enabled Animator once per frame at the
// Animate stage (frame step 5: after navigation agents moved, before LateUpdate), in the order
// the animators came to life, with the scaled frame time.
//
// RegisterAnimationModule() is the one call a program makes to have animation: it registers the
// Animator component type, the clip / controller / avatar asset kinds and this module. Without it
// a scene that names "Animator" fails to find the type (static libraries drop unused objects).
#pragma once

#include <string_view>
#include <vector>

#include "engine/scene/EngineModule.h"
#include "engine/scene/Ref.h"

namespace engine {

class Animator;

class AnimationModule final : public EngineModule {
public:
    static constexpr std::string_view kName = "anim";
    std::string_view Name() const override { return kName; }

    void Animate() override;
    void OnComponentAdded(Component& component) override;
    void OnComponentRemoved(Component& component) override;
    void OnSceneUnloading(Scene& scene) override;

    int animatorCount() const { return static_cast<int>(_animators.size()); }

private:
    std::vector<Ref<Animator>> _animators;
};

// Registers component type, asset kinds and the module (idempotent: a second call replaces the
// module with a fresh one).
void RegisterAnimationModule();

}  // namespace engine
