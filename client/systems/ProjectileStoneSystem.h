// ProjectileStoneSystem: attaches a trail to each launched stone and explodes it in the first run
// after it touched anything. The explosion damages every collider of Config.stoneMask that meets a
// sphere of the stone's explodeRadius, by the stone's full damage (no fall-off, no push); a unit
// with several colliders inside is hit once per collider. At most kMaxColliders colliders are
// collected, into a buffer kept by the system, so an explosion allocates nothing. A stone that has
// touched nothing kLifetime seconds after its launch (it flew off the world) goes back to its pool
// without exploding, with its trail.
#pragma once

#include <array>

#include "client/components/ProjectileComponents.h"
#include "client/config/Config.h"
#include "client/config/SceneData.h"
#include "client/services/PoolService.h"
#include "client/services/TrailService.h"
#include "engine/ecs/Ecs.h"

namespace engine {
class Collider;
}

namespace Client {

class ProjectileStoneSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr int kMaxColliders = 16;
    static constexpr float kLifetime = 10.0f;  // seconds; as long as a thrown unit may fly

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_filter);
        v(_config);
        v(_sceneData);
        v(_poolService);
        v(_trailService);
    }
    void Run() override;

private:
    void Explode(int entity, ProjectileStone& stone, ProjectileStoneView& view);

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<ProjectileStone>>* _filter = nullptr;
    Config* _config = nullptr;
    SceneData* _sceneData = nullptr;
    PoolService* _poolService = nullptr;
    TrailService* _trailService = nullptr;
    std::array<engine::Collider*, kMaxColliders> _colliders{};
};

}  // namespace Client
