// DoorDestroySystem: the door at zero health falls. Its scene object is only deactivated; its
// entity goes, so the door target fails the liveness check from then on and enemies stop going
// for it. DoorDestroyEvent tells the game the level is lost.
#pragma once

#include "client/components/DamageComponents.h"
#include "client/components/DeathComponents.h"
#include "client/config/SceneData.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class DoorDestroySystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_filter);
        v(_sceneData);
    }
    void Run() override;

private:
    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<Door, HealthZeroEvent>>* _filter = nullptr;
    SceneData* _sceneData = nullptr;
};

}  // namespace Client
