// Game: the level's flow state (lobby, battle, fail, win) on the one entity GameSystem creates.
// The handles point at the UI and slingshot entities the states open, so the state that leaves
// can close them again.
#pragma once

#include <cstdint>

#include "engine/ecs/EntityHandle.h"

namespace Client {

struct Game {
    enum class State : int32_t { Lobby = 0, Game = 1, Fail = 2, Win = 3 };

    State state = State::Lobby;
    int32_t subState = 0;  // -1: set during this run; 0: entry steps pending; 1+: later steps
    float stateTime = 0;   // scaled seconds since the state was set
    engine::ecs::EntityHandle upgradePopupEntity;
    engine::ecs::EntityHandle slingshotEntity;
    engine::ecs::EntityHandle slingshotQueueEntity;
    engine::ecs::EntityHandle progressBarEntity;
    float startTime = 0;  // engine time (scaled seconds since start) at lobby entry

    void SetState(State s) {
        state = s;
        subState = -1;
        stateTime = 0;
    }
    // Only the state is reset: a re-added component keeps its handles and times.
    static void AutoReset(Game& g) {
        g.state = State::Lobby;
        g.subState = 0;
    }
};

}  // namespace Client
