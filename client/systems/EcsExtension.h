// Shared operations on the game's ECS records.
#pragma once

#include "client/components/AiComponents.h"
#include "client/components/CharacterComponents.h"
#include "client/config/Config.h"
#include "client/services/LevelSaves.h"

namespace Client {

struct EcsExtension {
    // Completed level rounds: the level counter divided by the number of levels of one round
    // (Config.level.levels), rounding toward zero; 0 when that list is empty.
    static int GetRoundCount(const LevelSaves& levelSaves, const Config& config) {
        const int count = static_cast<int>(config.level.levels.size());
        return count == 0 ? 0 : levelSaves.level / count;
    }

    // Makes `transform` the held target; the next EyeArea2System pass refreshes targetDistance.
    static void SetCustomTarget(EyeArea2& eye, engine::Ref<engine::Transform> transform,
                                engine::ecs::EntityHandle entity) {
        eye.target = transform;
        eye.targetEntity = entity;
        eye.isTargetFound = true;
    }
    // Drops the held target, so the next EyeArea2System pass searches again.
    static void UpdateTarget(EyeArea2& eye) { eye.isTargetFound = false; }

    // A state change clears the animator bools on the next pass before the new state's entry runs.
    static void SetState(AiAttack& attack, AiAttack::State state) {
        attack.state = state;
        attack.isStateInit = false;
        attack.needResetCharacter = true;
    }
};

}  // namespace Client
