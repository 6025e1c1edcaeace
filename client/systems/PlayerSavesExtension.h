// The experience rule: a won level adds experience; a full bar (100) unlocks the next launch item.
#pragma once

#include <algorithm>

#include "client/config/PlayerExperienceConfig.h"
#include "client/services/PlayerSaves.h"

namespace Client {

struct AddExperienceResult {
    int startExperience = 0;      // experience before the win
    int endExperience = 0;        // after it; 100 when the bar filled
    int currentUnlockItemId = 0;  // launch item the bar fills towards
    bool isSuccess = false;       // false when everything is unlocked already
};

struct PlayerSavesExtension {
    static constexpr int kFullBar = 100;

    // Adds the experience of a win of `level`; a full bar unlocks one item and drops the excess.
    static AddExperienceResult AddPlayerExperience(PlayerSaves& saves, const PlayerExperienceConfig& config,
                                                   int level) {
        AddExperienceResult result;
        // The count indexes lockItems (the item the bar fills towards): a count no play produces
        // (negative, or past the list) unlocks nothing rather than reading outside the list.
        if (saves.openUnitsCount < 0 || saves.openUnitsCount >= static_cast<int>(config.lockItems.size()))
            return result;
        const int total = saves.experience + config.GetExperienceWithLevel(level);
        result.startExperience = saves.experience;
        result.currentUnlockItemId = saves.openUnitsCount;
        if (total < kFullBar) {
            saves.experience = total;
            result.endExperience = total;
        } else {
            saves.openUnitsCount += 1;
            saves.experience = 0;
            result.endExperience = kFullBar;
        }
        result.isSuccess = true;
        return result;
    }

    // Entries of the launch list the slingshot cycles through.
    static int GetUnlockUnitsCount(const PlayerSaves& saves, const PlayerExperienceConfig& config) {
        return std::clamp(saves.openUnitsCount, 0, static_cast<int>(config.lockItems.size()));
    }
};

}  // namespace Client
