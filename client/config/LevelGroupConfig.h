// The level progress map: level groups in play order, each with its scene names, and the look of
// the progress popup. Level n is entry (n mod total) of the concatenated group lists.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Sprite.h"

namespace Client {

struct LevelGroupConfig {
    struct Group {
        std::vector<engine::AssetRef<engine::Sprite>> sprites;  // the group's two icons
        std::vector<std::string> levels;                        // scene names, in play order
        template <class V>
        void Reflect(V& v) {
            v("sprites", sprites);
            v("levels", levels);
        }
    };

    engine::AssetRef<engine::Sprite> cellBossIcon;
    engine::AssetRef<engine::Sprite> cellMarkIcon;
    engine::Color passedColor;
    engine::Color currentColor;
    engine::Color nextColor;
    std::vector<Group> groups;

    // Group index of `level`, with the level's index inside that group in `groupLevelId`. Levels
    // below 1 and exact multiples of the total are the first scene of the sequence (index 0 of the
    // first non-empty group); empty groups are skipped. Group 0 when no group holds a level.
    int GetGroupId(int level, int& groupLevelId) const;
    // groups[GetGroupId(level)]; null only when there are no groups at all.
    const Group* GetGroupWithLevel(int level, int& groupLevelId) const;
    // groups[groupId mod count]: the group after the last one is the first. Null without groups.
    const Group* GetGroupRound(int groupId) const;
    int TotalLevels() const;

    template <class V>
    void Reflect(V& v) {
        v("cellBossIcon", cellBossIcon);
        v("cellMarkIcon", cellMarkIcon);
        v("passedColor", passedColor);
        v("currentColor", currentColor);
        v("nextColor", nextColor);
        v("groups", groups);
    }
};

}  // namespace Client
