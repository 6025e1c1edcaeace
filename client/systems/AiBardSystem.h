// AiBardSystem: support units (AiBard) follow the earliest-created living member of their own team
// and play music next to it; that may be the unit itself, which then plays where it stands. The
// damage bonus such units give is the aura (CharacterIncreaseDamage*System), independent of this.
//
// Music starts below 2 m and stops only beyond 2.5 m, so the unit does not flicker at the edge. A
// follower's destination is refreshed at most once every 0.5 s, not every frame. "isWalk" and
// "playMusic" go to the unit's own animator only (a support unit has no mount to mirror).
#pragma once

#include "client/components/CharacterAiComponents.h"
#include "client/components/CharacterComponents.h"
#include "client/services/GameService.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class AiBardSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr float kDestinationPeriod = 0.5f;  // seconds between follower destination refreshes
    static constexpr float kPlayDistance = 2.0f;       // metres: start playing below this
    static constexpr float kFollowDistance = 2.5f;     // metres: stop playing and follow beyond this

    template <class V>
    void Fields(V& v) {
        v(_filter);
        v(_gameService);
    }
    void Run() override;
    // Run with an explicit frame time (seconds).
    void Tick(float deltaTime);

private:
    engine::ecs::Filter<engine::ecs::Inc<Character, AiBard>>* _filter = nullptr;
    GameService* _gameService = nullptr;
    float _time = 0;                     // seconds towards the next destination refresh
    bool _canDestinationUpdate = false;  // this frame refreshes followers' destinations
};

}  // namespace Client
