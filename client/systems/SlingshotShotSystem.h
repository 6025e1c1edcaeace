// SlingshotShotSystem: throws everything loaded in the slingshot when a release was accepted. The
// first item of a launch follows the slingshot's forward axis exactly (the previewed trajectory);
// every further one is tilted from it by a random pitch and yaw inside a disc of kScatter degrees
// (SlingshotView.arrowScatter for arrows). Units also get a random turn of the body, which does
// not change where they fly; stones get a random spin.
//
// Flying arrows are records only: the loaded arrow objects go back to the pool here and each
// arrow takes one again when ArrowSystem first flies it, later in the same frame. The launch
// creates entities only, never scene objects.
#pragma once

#include "client/components/SlingshotComponents.h"
#include "client/services/PoolService.h"
#include "engine/core/Math.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class SlingshotShotSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr float kScatter = 10.0f;    // degrees, bound of the scatter of stones and units
    static constexpr float kBodyPitch = 10.0f;  // degrees, bound of a unit's random pitch turn
    static constexpr float kBodyYaw = 70.0f;    // degrees, bound of a unit's random yaw turn
    static constexpr float kStoneSpin = 5.0f;   // rad/s, bound of a stone's spin

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_filter);
        v(_poolService);
    }
    void Run() override;

    // Direction of item `index` of a launch from `view`; index 0 is exactly the view's forward.
    static engine::Vector3 GetThrowDirection(const SlingshotView& view, int index, float scatter);

private:
    void ShootUnits(Slingshot& slingshot);
    void ShootStones(Slingshot& slingshot);
    void ShootArrows(Slingshot& slingshot);

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<Slingshot, SlingshotShotCmd>>* _filter = nullptr;
    PoolService* _poolService = nullptr;
};

}  // namespace Client
