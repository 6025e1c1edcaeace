// Behaviour records a character gets at creation: Ai for fighting units, AiBard for support units.
// CreateCharacter adds one of them in its initial state; the AI systems own their meaning.
#pragma once

#include <cstdint>

#include "engine/ecs/EntityHandle.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace Client {

struct Ai {
    enum class State : int32_t { Idle = 0, Attack = 1, MoveToDoor = 2, AttackDoor = 3, None = 4 };
    State state = State::Idle;
    int32_t subState = 0;            // progress within `state`; 0 on entering it
    State thinkState = State::Idle;  // chosen by the latest think step
    bool taskComplete = false;       // the walk to the door has arrived
    bool selfHit = false;            // damaged since the last think step
    bool needNoneState = false;      // forces State::None while set

    void SetState(State s) {
        state = s;
        subState = 0;
    }
    void SetThinkState(State s) { thinkState = s; }
};

struct AiBard {
    enum class State : int32_t { None = 0, Idle = 1, MoveToAlly = 2, PlayMusic = 3 };
    State state = State::None;
    State thinkState = State::Idle;
    engine::ecs::EntityHandle allyEntity;
    engine::Ref<engine::Transform> allyTransform;  // the ally followed, refreshed every frame

    void SetThinkState(State s) { thinkState = s; }
    static void AutoReset(AiBard& a) { a = AiBard{}; }
};

}  // namespace Client
