// What the player can launch and how experience unlocks it: the launch items in unlock order and
// the experience a won level earns.
#pragma once

#include <cstdint>
#include <vector>

#include "client/config/PlayerLockItemConfig.h"
#include "engine/scene/Assets.h"

namespace Client {

struct ExperiencePerLevelItem {
    int32_t level = 0;       // 0-based level counter from which the entry applies
    int32_t experience = 0;  // experience for a won level; 100 fills the bar
    template <class V>
    void Reflect(V& v) {
        v("level", level);
        v("experience", experience);
    }
};

struct PlayerExperienceConfig {
    std::vector<engine::AssetRef<PlayerLockItemConfig>> lockItems;  // in unlock order
    std::vector<ExperiencePerLevelItem> experiencePerLevel;         // sorted by level ascending

    // Whether `index` names an entry of the launch list.
    bool InList(int64_t index) const { return index >= 0 && index < static_cast<int64_t>(lockItems.size()); }
    // The launch item at `index` in unlock order; null when the index is outside the list or the
    // entry is empty.
    const PlayerLockItemConfig* ItemAt(int64_t index) const {
        return InList(index) ? lockItems[static_cast<size_t>(index)].get() : nullptr;
    }

    // Experience a win of `level` (the 0-based counter) earns: the entry before the first one whose
    // level is greater; the last entry when none is greater or when already the first one is. 0 for an
    // empty table.
    int32_t GetExperienceWithLevel(int level) const {
        if (experiencePerLevel.empty()) return 0;
        for (size_t i = 0; i < experiencePerLevel.size(); ++i)
            if (experiencePerLevel[i].level > level)
                return i == 0 ? experiencePerLevel.back().experience : experiencePerLevel[i - 1].experience;
        return experiencePerLevel.back().experience;
    }

    template <class V>
    void Reflect(V& v) {
        v("lockItems", lockItems);
        v("experiencePerLevel", experiencePerLevel);
    }
};

}  // namespace Client
