// CoinParticlesSystem: turns coin rewards into flying icons and flies them to the coin counter.
//
// Each frame, in this order: last frame's landing events are cleared (CoinCollectSystem has
// read them), icons move and the ones whose clock reached one second land, new rewards spawn.
// So an icon spawned this frame first moves in the next one, and a landing is seen by the
// collector of the same frame only.
//
// A reward of `amount` over n icons gives every icon amount / n and the first icon the rest too,
// so the landed shares always add up to the reward. Icons start staggered by kStagger seconds of
// clock (negative start times) and scattered within kScatterRadius around the reward point.
#pragma once

#include "client/components/EconomyComponents.h"
#include "client/config/SceneData.h"
#include "engine/core/Math.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class CoinParticlesSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr float kStagger = 0.025f;       // seconds of clock between two icons' starts
    static constexpr float kScatterRadius = 0.5f;   // start points lie within this of the reward point
    static constexpr float kFlightDuration = 1.0f;  // clock time at which an icon lands

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_finishFilter);
        v(_addFilter);
        v(_moveFilter);
        v(_sceneData);
    }
    void Run() override;

private:
    void ClearLandings();
    void MoveCoins(const CoinPartilcesView& view);
    void Spawn(const CoinPartilcesView& view);
    engine::Vector2 StartPoint(const CoinPartilcesView& view, const CoinsAddOfWorldCmd& cmd) const;

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<CoinMoverFinishEvent>>* _finishFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<CoinsAddOfWorldCmd>>* _addFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<CoinMoveComponent>>* _moveFilter = nullptr;
    SceneData* _sceneData = nullptr;
    // Icons face the camera of the canvas: they look along -z.
    const engine::Quaternion _instantiateRotation = engine::math::LookRotation(engine::Vector3(0, 0, -1));
};

}  // namespace Client
