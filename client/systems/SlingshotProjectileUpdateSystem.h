// SlingshotProjectileUpdateSystem (row 7): keeps loaded items in the pouch. Every loaded object
// takes the rubber point's rotation and sits at the rubber point plus rabberOffset in the rubber
// point's axes, every frame, so the load follows the slingshot while the camera turns it.
#pragma once

#include "client/components/SlingshotComponents.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class SlingshotProjectileUpdateSystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_filter);
    }
    void Run() override;

private:
    engine::ecs::Filter<engine::ecs::Inc<Slingshot, SlingshotProjectileUpdate>>* _filter = nullptr;
};

}  // namespace Client
