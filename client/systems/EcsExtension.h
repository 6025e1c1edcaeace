// Shared operations on the game's ECS records.
#pragma once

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
};

}  // namespace Client
