// AiSystem: the slow decision maker of every fighting unit (Ai). About three times a second it
// decides what the unit is doing - idling, fighting a character, walking to the door or fighting
// the door - and starts that activity; the blow-by-blow fighting is AiAttackSystem's, switched on
// here by adding AiAttack and off by removing it.
//
// Decisions are a think step run when more than 0.3 s has accumulated (strictly), keeping the
// remainder modulo 0.3, so one long frame runs one step, not several. Every change of activity
// clears "isAttack" and "isWalk" before the new one starts and drops any AiAttack record, so a fight
// always starts from a fresh record. Only enemies walk to the door on their own; player units with
// no enemy stand still. The walk's destination is set once, on entry: the door does not move.
#pragma once

#include "client/components/CharacterAiComponents.h"
#include "client/components/CharacterComponents.h"
#include "client/config/Config.h"
#include "client/services/GameService.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class AiSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr float kThinkPeriod = 0.3f;  // seconds between think steps

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_filter);
        v(_gameService);
        v(_config);
    }
    void Run() override;
    // Run with an explicit frame time (seconds).
    void Tick(float deltaTime);
    float time() const { return _time; }

private:
    void Think(int entity, Character& character, EyeArea2& eye, Ai& ai);

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<Character, EyeArea2, Ai>>* _filter = nullptr;
    GameService* _gameService = nullptr;
    Config* _config = nullptr;
    float _time = 0;  // seconds accumulated since the last think step
};

}  // namespace Client
