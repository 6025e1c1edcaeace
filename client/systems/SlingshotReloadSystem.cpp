#include "client/systems/SlingshotReloadSystem.h"

#include "engine/core/Time.h"

namespace Client {

void SlingshotReloadSystem::Run() {
    const float dt = engine::Time::DeltaTime();
    for (auto e : *_filter) {
        SlingshotReload& reload = _filter->Get1(e);
        reload.timer -= dt;
        if (reload.timer < 0) {
            // The event first: removing the entity's last component would destroy it.
            _world->Get<SlingshotReloadEvent>(e);
            _world->Del<SlingshotReload>(e);
        }
    }
}

}  // namespace Client
