// UiProgressBarSystem: the door-health bar of the battle HUD. The bar follows the first entity
// that is a door with health and is rewritten only when the health shown changes; without a door
// (lobby, or after the door entity is gone) the bar keeps what it last showed.
#pragma once

#include "client/components/CharacterComponents.h"
#include "client/components/DeathComponents.h"
#include "client/components/HudComponents.h"
#include "client/view/CanvasView.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class UiProgressBarSystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_barFilter);
        v(_doorFilter);
        v(_canvasView);
    }
    void Run() override;

private:
    engine::ecs::Filter<engine::ecs::Inc<UiProgressBar>>* _barFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<Door, Health>>* _doorFilter = nullptr;
    CanvasView* _canvasView = nullptr;
};

}  // namespace Client
