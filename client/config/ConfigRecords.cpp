// Registers the configuration records with the reflection (so they load as data assets) and holds
// their lookups.
#include <algorithm>

#include "client/config/CharacterProjectileConfig.h"
#include "client/config/Config.h"
#include "client/config/HitFeedbackConfig.h"
#include "client/config/SceneData.h"
#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_ENUM(PlayerControllType, {{"A", PlayerControllType::A}, {"B", PlayerControllType::B}});
GS_REGISTER_ENUM(PlayerLockItemConfig::Type, {{"Unit", PlayerLockItemConfig::Type::Unit},
                                              {"Arrow", PlayerLockItemConfig::Type::Arrow},
                                              {"Stone", PlayerLockItemConfig::Type::Stone}});
GS_REGISTER_ENUM(GetWaveUnitsCountConfig::Method,
                 {{"A_StartCount_PlayerUnitsLevel",
                   GetWaveUnitsCountConfig::Method::A_StartCount_PlayerUnitsLevel},
                  {"B_PlayerUnitsLevel_Random", GetWaveUnitsCountConfig::Method::B_PlayerUnitsLevel_Random}});

GS_REGISTER_RECORD(Config);
GS_REGISTER_RECORD(PlayerExperienceConfig);
GS_REGISTER_RECORD(PlayerLockItemConfig);
GS_REGISTER_RECORD(LevelGroupConfig);
GS_REGISTER_RECORD(UpgradePopupConfig);
GS_REGISTER_RECORD(WavePointSharedConfig);
GS_REGISTER_RECORD(CharacterProjectileConfig);
GS_REGISTER_RECORD(HitFeedbackConfig);

const HitFeedbackConfig& HitFeedbackConfig::Get() {
    static const std::shared_ptr<const HitFeedbackConfig> loaded = [] {
        std::string error;
        auto c = engine::Assets::TryLoad<HitFeedbackConfig>("config/HitFeedbackConfig.json", &error);
        return c ? c : std::make_shared<const HitFeedbackConfig>();
    }();
    return *loaded;
}
GS_REGISTER_COMPONENT(SceneData);

int LevelGroupConfig::TotalLevels() const {
    int total = 0;
    for (const Group& g : groups) total += static_cast<int>(g.levels.size());
    return total;
}

int LevelGroupConfig::GetGroupId(int level, int& groupLevelId) const {
    groupLevelId = 0;
    // Below 1 (a new player, a debug entry) means the first scene of the sequence, which is the
    // first group that holds a level: an empty first group must not trap the player.
    if (level < 1) level = 0;
    const int total = TotalLevels();
    if (total == 0) return 0;
    // Walking the groups round after round lands on (level mod total); skip the whole rounds.
    level %= total;
    for (size_t i = 0; i < groups.size(); ++i) {
        const int length = static_cast<int>(groups[i].levels.size());
        if (level < length) {
            groupLevelId = level;
            return static_cast<int>(i);
        }
        level -= length;
    }
    return 0;  // unreachable: level < total
}

const LevelGroupConfig::Group* LevelGroupConfig::GetGroupWithLevel(int level, int& groupLevelId) const {
    const int id = GetGroupId(level, groupLevelId);
    return groups.empty() ? nullptr : &groups[static_cast<size_t>(id)];
}

const LevelGroupConfig::Group* LevelGroupConfig::GetGroupRound(int groupId) const {
    if (groups.empty()) return nullptr;
    const int count = static_cast<int>(groups.size());
    return &groups[static_cast<size_t>(((groupId % count) + count) % count)];
}

}  // namespace Client
