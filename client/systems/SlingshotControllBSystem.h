// SlingshotControllBSystem (row 4): control scheme B. The slingshot is stretched and aimed
// whenever it is charged; the camera follows the pointer only while it is held, and lifting the
// finger launches. stateTime is never reset, so Idle lasts 0.5 s after the entity is made and a
// single frame after each later launch. A release while reloading does nothing.
#pragma once

#include "client/components/SlingshotComponents.h"
#include "client/config/Config.h"
#include "client/services/PlayerSaves.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class SlingshotControllBSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr float kIdleDuration = 0.5f;  // seconds of the first Idle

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
    engine::ecs::Filter<engine::ecs::Inc<Slingshot, CameraControll, SlingshotControllB>>* _filter = nullptr;
    Config* _config = nullptr;
    PlayerSaves* _playerSaves = nullptr;
};

}  // namespace Client
