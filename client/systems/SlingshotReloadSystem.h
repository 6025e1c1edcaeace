// SlingshotReloadSystem (row 8): the reload countdown. The frame the timer goes below 0 (strictly)
// ends the reload; SlingshotReloadEvent then lives until the pouch update of the next frame, so
// the control schemes of that frame ask for the next load.
#pragma once

#include "client/components/SlingshotComponents.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class SlingshotReloadSystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_filter);
    }
    void Run() override;

private:
    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<SlingshotReload>>* _filter = nullptr;
};

}  // namespace Client
