// ArrowSystem: flies every arrow and tests its path for hits.
//
// Arrows are moved here, not by physics: each frame the velocity takes gravity (unless the arrow
// flies straight), the position follows and the object turns along the velocity. Hit tests and
// lifetime counting run together at most every 0.1 s, each test one linecast over everything flown
// since the previous one (the first from the spawn point), so a fast arrow cannot skip a thin
// target between tests. What a team's arrows can hit is Config.enemyMask[teamId]; it must hold the
// ground, the door and the other team's characters only.
//
// A hit leaves the arrow at the hit point, enlarged by Config.arrowHitScale. On a character it is
// parented under CharacterView::GetArrowParent() so it moves with the body; the door (found in
// GameService.colliders) and the ground keep it in place. Damage goes into the victim's Damage of
// this frame. A stuck arrow becomes an ArrowRemove (10 s) unless its config removes it at once.
// A non-ground collider that is neither the door nor part of a character is treated like the
// ground: the arrow sticks there and nothing is damaged.
#pragma once

#include "client/components/ProjectileComponents.h"
#include "client/config/Config.h"
#include "client/config/SceneData.h"
#include "client/services/GameService.h"
#include "client/services/PoolService.h"
#include "client/services/TrailService.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class ArrowSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr float kRaycastPeriod = 0.1f;  // seconds between hit tests
    static constexpr float kMaxLifetime = 10.0f;   // seconds of flight without a hit
    static constexpr float kStuckDelay = 10.0f;    // seconds a stuck arrow stays

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_filter);
        v(_sceneData);
        v(_gameService);
        v(_config);
        v(_poolService);
        v(_trailService);
    }
    void Run() override;
    void Tick(float deltaTime);

private:
    void LifetimeRun(float window);
    void RaycastRun();
    void Release(Arrow& arrow);  // trail and object back to their pools

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<Arrow>>* _filter = nullptr;
    SceneData* _sceneData = nullptr;
    GameService* _gameService = nullptr;
    Config* _config = nullptr;
    PoolService* _poolService = nullptr;
    TrailService* _trailService = nullptr;
    float _raycastTime = 0;
};

}  // namespace Client
