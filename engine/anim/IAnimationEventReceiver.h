// How animation events reach game code. C++ has no calls by method name, so a behaviour that
// wants the events of its object's animator implements this interface and switches on the
// event's functionName ("OnAttack", "OnSwordAttack", ...). The animator delivers each event to
// every enabled behaviour of its own object that implements it, in component order, right after
// the animator's step (frame step 5, before LateUpdate).
#pragma once

#include "engine/anim/AnimationEvent.h"

namespace engine {

class IAnimationEventReceiver {
public:
    virtual void OnAnimationEvent(const AnimationEvent& event) = 0;

protected:
    ~IAnimationEventReceiver() = default;
};

}  // namespace engine
