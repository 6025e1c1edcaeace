// CharacterDeadRemoveSystem: dead bodies lie, sink into the ground and disappear. The bodies are
// stepped about three times a second rather than every frame; each step subtracts the whole time
// accumulated since the last one while the accumulator keeps its remainder past 0.3 s, so that
// remainder counts twice and bodies go slightly faster than their nominal delays.
#pragma once

#include "client/components/DeathComponents.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class CharacterDeadRemoveSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr float kStepSeconds = 0.3f;
    static constexpr float kSinkDepth = 2;        // metres below where the body lies
    static constexpr float kSinkSeconds = 2;      // duration of the sinking move
    static constexpr float kSinkingDelay = 2.1f;  // seconds from the start of sinking to removal

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_filter);
    }
    void Run() override;

private:
    void Step(float elapsed);

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<CharacterDeadRemove>>* _filter = nullptr;
    float _time = 0;  // seconds accumulated towards the next step
};

}  // namespace Client
