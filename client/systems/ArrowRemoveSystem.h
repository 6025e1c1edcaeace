// ArrowRemoveSystem: hands stuck arrows back to the projectile pool once their delay has run out.
// Passes run about every 3 s with the whole accumulated window, so an arrow stuck for 10 s goes
// 10 to 13 s after its hit. An arrow destroyed together with the character it stuck in just loses
// its record; the pool is not touched.
#pragma once

#include "client/components/ProjectileComponents.h"
#include "client/services/PoolService.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class ArrowRemoveSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr float kPassPeriod = 3.0f;  // seconds between removal passes

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_filter);
        v(_poolService);
    }
    void Run() override;
    void Tick(float deltaTime);

private:
    void Run2(float window);

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<ArrowRemove>>* _filter = nullptr;
    PoolService* _poolService = nullptr;
    float _time = 0;
};

}  // namespace Client
