/*
 * Counts down the delay of arrows left sticking after a hit, in coarse passes rather than every
 * frame, and returns the expired ones to the pool.
 */
#include "client/systems/ArrowRemoveSystem.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

namespace Client {

void ArrowRemoveSystem::Run() {
    Tick(engine::Time::DeltaTime());
}

void ArrowRemoveSystem::Tick(float deltaTime) {
    _time += deltaTime;
    if (_time > kPassPeriod) {
        Run2(_time);
        _time = std::fmod(_time, kPassPeriod);
    }
}

void ArrowRemoveSystem::Run2(float window) {
    for (auto e : *_filter) {
        ArrowRemove& stuck = _filter->Get1(e);
        engine::Transform* arrow = stuck.transform.get();
        // An object already marked for destruction must not enter the pool, or it could be handed
        // out again and then vanish.
        if (arrow == nullptr || arrow->gameObject().isDestroyPending()) {
            _world->DestroyEntity(e);
            continue;
        }
        stuck.delay -= window;
        // With windows of about 3 s a delay of 10 falls to 7, 4, 1 and -2, so the fourth pass
        // returns the arrow.
        if (stuck.delay <= 0) {
            // ArrowSystem scales an arrow when it hits, so the scale is restored before the object
            // is reused.
            arrow->SetLocalScale(engine::Vector3(1.0f));
            _poolService->projectile.Destroy(arrow->gameObject());
            _world->DestroyEntity(e);
        }
    }
}

}  // namespace Client
