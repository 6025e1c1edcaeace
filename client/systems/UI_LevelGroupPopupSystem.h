// UI_LevelGroupPopupSystem: fills the lobby's level-group popup once per request from the level
// counter: one cell per level of the group coloured passed / current / coming, the boss levels
// (cells 4 and 8) with their own look and an icon (boss ahead, mark once passed), and the icons of
// the current and the next group. It never shows or hides the popup; the screen layout does.
//
// The layout rests on 9 cells per popup and 9 levels per group. The group icons alternate between
// each group's icon 0 and icon 1 after every full pass through all groups; the next group's image
// uses the current pass's icon even when that group starts the next pass.
#pragma once

#include "client/components/LevelGroupPopupComponents.h"
#include "client/config/LevelGroupConfig.h"
#include "client/services/LevelSaves.h"
#include "client/view/CanvasView.h"
#include "engine/core/Math.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Sprite.h"

namespace Client {

class UI_LevelGroupPopupSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr int kLevelsPerGroup = 9;
    static constexpr int kBossCellA = 4;
    static constexpr int kBossCellB = 8;

    template <class V>
    void Fields(V& v) {
        v(_filter);
        v(_world);
        v(_canvasView);
        v(_levelGroupConfig);
        v(_levelSaves);
    }
    void Run() override;

    // Which of a group's two icons `level` uses: the lowest bit of the number of full passes
    // through all groups; 0 without groups.
    static int GetGroupSpriteId(int level, const LevelGroupConfig& config);
    static engine::Color GetCellColor(int i, int cellLevel, const LevelGroupConfig& config);
    // None for an ordinary level; the mark for a passed boss level, the boss icon otherwise.
    static engine::AssetRef<engine::Sprite> GetCellIcon(int i, int cellLevel, bool isBossLevel,
                                                        const LevelGroupConfig& config);

private:
    void Refresh();
    // sprites[id] of `group`, or none (logged) when the group or the icon is missing.
    static engine::AssetRef<engine::Sprite> GroupIcon(const LevelGroupConfig::Group* group, int groupId,
                                                      int id);

    engine::ecs::Filter<engine::ecs::Inc<UILevelGroupPopup>>* _filter = nullptr;
    engine::ecs::World* _world = nullptr;
    CanvasView* _canvasView = nullptr;
    LevelGroupConfig* _levelGroupConfig = nullptr;
    LevelSaves* _levelSaves = nullptr;
};

}  // namespace Client
