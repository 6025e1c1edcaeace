// Demo-only: sets the "isWalk" bool of an animator from how fast this object moves over the
// ground, so anything that moves a figure (a navigation agent, a tween) makes it walk without
// knowing about animation. Hysteresis keeps it from flickering around the threshold.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace engine {

class Animator;

class DemoWalkDriver final : public Behaviour {
public:
    Ref<Animator> animator;   // none: the first Animator on this object or below
    float startSpeed = 0.3f;  // m/s: walking starts above this
    float stopSpeed = 0.1f;   // m/s: and stops below this

    template <class V>
    void Reflect(V& v) {
        v("animator", animator);
        v("startSpeed", startSpeed);
        v("stopSpeed", stopSpeed);
    }

    void Start() override;
    void LateUpdate() override;

private:
    Vector3 _last{0};
    float _speed = 0;  // smoothed, m/s
    bool _walking = false;
};

}  // namespace engine
