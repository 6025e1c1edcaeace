// CharacterDestroySystem: turns a character's HealthZeroEvent into its death. The unit leaves its
// team list (which is what "alive" means), plays "die", stops walking and colliding, turns to its
// dead look, and its body is handed to CharacterDeadRemoveSystem on a record of its own; the
// character's entity goes in the same frame.
//
// After every death, of either team, the battle checks run on the lists as they are once the dead
// unit has left: no enemy alive calls the next wave of every point, and with no wave point left
// either the battle is won. Enemies dying in one frame raise the events once, after the last of
// them; a death that follows it in the same frame (a player's unit) raises them again, which
// changes nothing: their readers only ask whether there is one.
//
// A unit that dies while carrying a top effect hands the effect back to the fx pool here: its
// CharacterTopFx goes with the entity, so no hide command could ever reach it.
#pragma once

#include <vector>

#include "client/components/CharacterComponents.h"
#include "client/components/DamageComponents.h"
#include "client/components/WaveComponents.h"
#include "client/services/GameService.h"
#include "client/services/PoolService.h"
#include "engine/ecs/Ecs.h"

namespace engine {
class Collider;
}

namespace Client {

class CharacterView;

class CharacterDestroySystem final : public engine::ecs::IRunSystem {
public:
    static constexpr float kBodyLyingSeconds = 3;
    static constexpr float kHorsemanSlideSeconds = 3;

    CharacterDestroySystem() { _colliders.reserve(2); }

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_filter);
        v(_wavePoints);
        v(_gameService);
        v(_poolService);
    }
    void Run() override;

private:
    void Die(CharacterView& view);

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<Character, HealthZeroEvent>>* _filter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<WavePoint>>* _wavePoints = nullptr;
    GameService* _gameService = nullptr;
    PoolService* _poolService = nullptr;
    std::vector<engine::Collider*> _colliders;  // refilled per death
};

}  // namespace Client
