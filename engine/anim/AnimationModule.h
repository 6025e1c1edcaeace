// The animation engine module: steps every active and enabled Animator once per frame at the
// Animate stage (frame step 5: after navigation agents moved, before LateUpdate), in the order
// the animators came to life, with the scaled frame time.
//
// RegisterAnimationModule() is the one call a program makes to have animation: it registers the
// Animator component type, the clip / controller / avatar asset kinds and this module. Without it
// a scene that names "Animator" fails to find the type (static libraries drop unused objects).
#pragma once

#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/Ref.h"

namespace engine {

class Animator;

// Where the scene is watched from, for the pose level of detail: animators whose culling mode is
// not AlwaysAnimate and whose object stands farther than fullRateDistance from the eye, or outside
// the view (a frustum of the given half-extent tangents, widened by margin metres), write their
// pose to the bones only every few frames (their state machines, times and events still step
// every frame, and a step that fires events writes its pose first). Animator::RefreshPose brings
// such bones up to date for a reader.
struct AnimationViewer {
    Vector3 position{0.0f};
    Vector3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    float tanHalfWidth = 0.6f, tanHalfHeight = 0.6f;
    float margin = 2.0f;
    float fullRateDistance = 15.0f;
    bool Sees(const Vector3& to) const {
        const float z = glm::dot(to, forward);
        if (z < -margin) return false;
        return std::abs(glm::dot(to, right)) <= z * tanHalfWidth + margin &&
               std::abs(glm::dot(to, up)) <= z * tanHalfHeight + margin;
    }
};

class AnimationModule final : public EngineModule {
public:
    static constexpr std::string_view kName = "anim";
    std::string_view Name() const override { return kName; }

    void Animate() override;
    void OnComponentAdded(Component& component) override;
    void OnComponentRemoved(Component& component) override;
    void OnSceneUnloading(Scene& scene) override;

    int animatorCount() const { return static_cast<int>(_animators.size()); }

    // Asked once a frame; false (or no source) animates every pose every frame.
    using ViewerSource = std::function<bool(AnimationViewer&)>;
    static void SetViewerSource(ViewerSource source);
    // Frames between two pose writes of a thinned animator: far in view, and out of view.
    static constexpr unsigned kFarInterval = 2, kHiddenInterval = 8;

private:
    std::vector<Ref<Animator>> _animators;
    unsigned _frame = 0;
};

// Registers component type, asset kinds and the module (idempotent: a second call replaces the
// module with a fresh one).
void RegisterAnimationModule();

}  // namespace engine
