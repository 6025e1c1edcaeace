/*
 * Takes each body record through two timed states, lying and then sinking, and finally destroys
 * both the body object and the record's entity. Run only gathers time; Step does the work for all
 * bodies at once.
 */
#include "client/systems/CharacterDeadRemoveSystem.h"

#include <cmath>

#include "client/view/CharacterView.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Tween.h"

namespace Client {

void CharacterDeadRemoveSystem::Run() {
    _time += engine::Time::DeltaTime();
    if (_time > kStepSeconds) {
        Step(_time);
        // A long frame causes one step, not several: 1.0 s is passed on whole and 0.1 s is kept.
        _time = std::fmod(_time, kStepSeconds);
    }
}

void CharacterDeadRemoveSystem::Step(float elapsed) {
    for (auto e : *_filter) {
        CharacterDeadRemove& body = _filter->Get1(e);
        CharacterView* view = body.view.get();
        if (view == nullptr) {  // the body went some other way (the scene is being replaced)
            _world->DestroyEntity(e);
            continue;
        }
        body.delay -= elapsed;
        if (body.delay > 0) continue;
        if (body.state == 0) {
            engine::Transform& transform = view->transform();
            engine::Tweens::Move(transform, transform.position() + engine::Vector3(0, -kSinkDepth, 0),
                                 kSinkSeconds, engine::Ease::InCubic);
            // The delay is set afresh, nominally 0.1 s longer than the sinking move, so that the
            // move can finish before the body is destroyed.
            body.delay = kSinkingDelay;
            body.state = 1;
        } else {
            engine::Destroy(&view->gameObject());
            _world->DestroyEntity(e);
        }
    }
}

}  // namespace Client
