// UiGameHelperSystem: the first-shot hint. The hint stays hidden while the player gets going and
// shows once more than kShowDelay seconds of battle passed without a launch; the first launch hides
// it for good by destroying its entity. The entity otherwise lives until the world ends: the hint
// sits on the battle's screen, which the game hides when the battle ends.
#pragma once

#include "client/components/SlingshotComponents.h"
#include "client/components/UiComponents.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class UiGameHelperSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr float kShowDelay = 3.0f;  // seconds; strictly more are needed

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_helperFilter);
        v(_shotFilter);
    }
    void Run() override;

private:
    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<UiGameHelper>>* _helperFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<SlingshotShotEvent>>* _shotFilter = nullptr;
};

}  // namespace Client
