// SlingshotControllASystem (row 3): control scheme A. A press stretches the slingshot and unlocks
// the camera; the release test then looks at the button state, not at a release edge, so a short
// tap launches by itself once stretchedStateDurationMin has passed. A release while reloading, or
// in the frame of SlingshotReloadEvent's load request, is not a launch: reloading returns to Idle
// with the load kept, the reload-event frame simply waits one frame.
#pragma once

#include "client/components/SlingshotComponents.h"
#include "client/config/Config.h"
#include "client/services/PlayerSaves.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class SlingshotControllASystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_filter);
        v(_config);
        v(_playerSaves);
    }
    void Run() override;

private:
    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<Slingshot, CameraControll, SlingshotControllA>>* _filter = nullptr;
    Config* _config = nullptr;
    PlayerSaves* _playerSaves = nullptr;
};

}  // namespace Client
