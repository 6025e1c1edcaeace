// UiSlingshotCooldownSystem: a stand-alone reload bar in CanvasView.slingshotBarImage, for each
// entity tagged UiSlingshotCooldown. Empty without a slingshot; full while it is charged. The game
// flow creates no such entity (the launch-queue widget has its own reload bar), so the image is
// only driven when a scene or tool asks for it.
#pragma once

#include "client/components/HudComponents.h"
#include "client/components/SlingshotComponents.h"
#include "client/view/CanvasView.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class UiSlingshotCooldownSystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_cooldownFilter);
        v(_slingshotFilter);
        v(_canvasView);
    }
    void Run() override;

private:
    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<UiSlingshotCooldown>>* _cooldownFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<Slingshot>>* _slingshotFilter = nullptr;
    CanvasView* _canvasView = nullptr;
};

}  // namespace Client
