// EyeArea2System: keeps every character's target (EyeArea2) current. Runs before the ground AI and
// the attack behaviours, which read its results in the same frame.
//
// A held, living target is kept (only its distance is refreshed) even when another enemy comes
// closer; a dead one is dropped and a new one chosen in the same pass. Door-only units take the
// door whenever it is alive. The search is a linear scan of the opposing team that stops at the
// first enemy inside the unit's reach.
#pragma once

#include "client/components/CharacterComponents.h"
#include "client/services/GameService.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class EyeArea2System final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_filter);
        v(_gameService);
    }
    void Run() override;

private:
    engine::ecs::Filter<engine::ecs::Inc<Character, EyeArea2>>* _filter = nullptr;
    GameService* _gameService = nullptr;
};

}  // namespace Client
