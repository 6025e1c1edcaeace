// CharacterTopFxSystem: effects shown above characters (the aura marks buffed allies with them).
// Each frame hides first, then shows, then moves every effect onto its target, so a unit that
// leaves one aura and enters another in the same frame hands its effect back and takes a new one.
//
// A command that cannot be applied waits instead of being dropped: a show for a unit that still
// carries an effect applies once that effect is hidden, and a hide for a unit without one takes
// the next effect it gets. Effects are pooled instances; they are root objects, so their local
// position is their world position.
#pragma once

#include "client/components/CharacterComponents.h"
#include "client/components/DeathComponents.h"
#include "client/services/PoolService.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class CharacterTopFxSystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_showFilter);
        v(_hideFilter);
        v(_fxFilter);
        v(_poolService);
    }
    void Run() override;

private:
    void Hide();
    void Show();
    void Follow();

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<CharacterTopFxShow>>* _showFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<CharacterTopFxHide>>* _hideFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<CharacterTopFx>>* _fxFilter = nullptr;
    PoolService* _poolService = nullptr;
};

}  // namespace Client
