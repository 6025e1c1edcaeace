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
    template <class V> void Reflect(V& v) { v("level", level); v("experience", experience); }
};

struct PlayerExperienceConfig {
    std::vector<engine::AssetRef<PlayerLockItemConfig>> lockItems;  // in unlock order
    std::vector<ExperiencePerLevelItem> experiencePerLevel;         // sorted by level ascending

    template <class V> void Reflect(V& v) { v("lockItems", lockItems); v("experiencePerLevel", experiencePerLevel); }
};

}  // namespace Client
