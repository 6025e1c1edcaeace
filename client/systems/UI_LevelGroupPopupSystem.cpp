/*
 * Redraws the popup from the saved level for each request entity and then destroys that entity.
 * Refresh asks the config for the level's group, finds the following one by wrapping round, and
 * gives both icons the same index from GetGroupSpriteId. It then reduces the level to a cell index
 * and styles each cell by comparing its own index with that one.
 */
#include "client/systems/UI_LevelGroupPopupSystem.h"

#include <string>

#include "client/view/LevelGroupPopup.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace Client {

void UI_LevelGroupPopupSystem::Run() {
    for (auto e : *_filter) {
        Refresh();
        _world->DestroyEntity(e);
    }
}

int UI_LevelGroupPopupSystem::GetGroupSpriteId(int level, const LevelGroupConfig& config) {
    const int groups = static_cast<int>(config.groups.size());
    if (groups == 0) return 0;
    // With 3 groups a pass is 27 levels: 0 to 26 give 0, 27 to 53 give 1, and 54 gives 2, whose
    // low bit is 0 again.
    return (level / (kLevelsPerGroup * groups)) & 1;
}

engine::Color UI_LevelGroupPopupSystem::GetCellColor(int i, int cellLevel, const LevelGroupConfig& config) {
    if (i == cellLevel) return config.currentColor;
    return i < cellLevel ? config.passedColor : config.nextColor;
}

engine::AssetRef<engine::Sprite> UI_LevelGroupPopupSystem::GetCellIcon(int i, int cellLevel, bool isBossLevel,
                                                                       const LevelGroupConfig& config) {
    if (!isBossLevel) return {};
    // The test is strict, so the boss level being played still shows the boss icon.
    return i < cellLevel ? config.cellMarkIcon : config.cellBossIcon;
}

engine::AssetRef<engine::Sprite> UI_LevelGroupPopupSystem::GroupIcon(const LevelGroupConfig::Group* group,
                                                                     int groupId, int id) {
    if (group == nullptr) return {};
    // Only the upper bound is tested, because id comes from GetGroupSpriteId as 0 or 1.
    if (id >= static_cast<int>(group->sprites.size())) {
        engine::Log::Error("UI_LevelGroupPopupSystem: level group " + std::to_string(groupId) +
                           " has no icon " + std::to_string(id) + " (it needs two sprites)");
        return {};
    }
    return group->sprites[static_cast<size_t>(id)];
}

void UI_LevelGroupPopupSystem::Refresh() {
    LevelGroupPopup* popup = nullptr;
    if (engine::GameObject* object = _canvasView->levelGroupPopup.get())
        popup = object->GetComponent<LevelGroupPopup>();
    // Run destroys the request even after this return, so the warning comes once per request, not
    // every frame.
    if (popup == nullptr) {
        engine::Log::Warning("UI_LevelGroupPopupSystem: the canvas has no level-group popup");
        return;
    }
    const LevelGroupConfig& config = *_levelGroupConfig;
    const int level = _levelSaves->level;
    int groupLevelId = 0;
    const int groupId = config.GetGroupId(level, groupLevelId);
    if (config.groups.empty()) engine::Log::Error("UI_LevelGroupPopupSystem: LevelGroupConfig has no groups");
    const LevelGroupConfig::Group* group = config.GetGroupRound(groupId);
    const int groupCount = static_cast<int>(config.groups.size());
    // With 3 groups, group 2 is followed by 0; the guard avoids a remainder by zero.
    const int nextId = groupCount > 0 ? (groupId + 1) % groupCount : 0;
    const LevelGroupConfig::Group* next = config.GetGroupRound(nextId);
    const int n = popup->CellCount();

    const int spriteId = GetGroupSpriteId(level, config);
    popup->SetGroupIcons(GroupIcon(group, groupId, spriteId), GroupIcon(next, nextId, spriteId));

    // Level 13 with 9 cells gives 4: cells 0 to 3 are passed and boss cell 4 is current.
    const int cellLevel = n > 0 ? level % n : level;
    // The count is read again each step: the cells are the parent's children as they stand.
    for (int i = 0; i < popup->CellCount(); ++i) {
        const bool boss = i == kBossCellA || i == kBossCellB;
        popup->SetCellType(i, boss ? LevelGroupPopup::CellType::Special : LevelGroupPopup::CellType::Default);
        popup->SetCellColor(i, GetCellColor(i, cellLevel, config));
        popup->SetCellIcon(i, GetCellIcon(i, cellLevel, boss, config));
    }
}

}  // namespace Client
