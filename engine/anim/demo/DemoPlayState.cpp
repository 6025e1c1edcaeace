/*
 * Asks the Animator on the same object, once at start, to play the configured state; without an
 * Animator it logs an error and does nothing.
 */
#include "engine/anim/demo/DemoPlayState.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/Reflection.h"

namespace engine {

GS_REGISTER_COMPONENT(DemoPlayState);

void DemoPlayState::Start() {
    auto* animator = GetComponent<Animator>();
    if (!animator) {
        Log::Error("DemoPlayState: no Animator on '" + name() + "'", name());
        return;
    }
    animator->Play(state, layer, normalizedTime);
}

}  // namespace engine
