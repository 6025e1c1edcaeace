// Level sequencing lookups: level counter -> group and scene, rounds of levels, upgrade costs.
#include <gtest/gtest.h>

#include "client/config/LevelGroupConfig.h"
#include "client/config/UpgradeConfig.h"
#include "client/services/UpgradeSaves.h"
#include "client/systems/EcsExtension.h"

namespace Client {
namespace {

LevelGroupConfig Groups(std::initializer_list<int> sizes) {
    LevelGroupConfig config;
    int n = 0;
    for (int size : sizes) {
        LevelGroupConfig::Group group;
        for (int i = 0; i < size; ++i) group.levels.push_back(std::string("L").append(std::to_string(n++)));
        config.groups.push_back(group);
    }
    return config;
}

TEST(LevelGroupConfig, MapsTheCounterOntoTheConcatenatedGroupLists) {
    struct Case {
        std::initializer_list<int> sizes;
        int level, group, index;
    };
    const Case cases[] = {
        {{3, 2}, 0, 0, 0},     {{3, 2}, 2, 0, 2},  {{3, 2}, 3, 1, 0},
        {{3, 2}, 4, 1, 1},     {{3, 2}, 5, 0, 0},  // exact multiple of the total wraps to the first scene
        {{3, 2}, 6, 0, 1},     {{3, 2}, 13, 1, 0}, {{3, 2}, -4, 0, 0},  // below 1: first scene
        {{1, 2}, 4, 1, 0},     // one more than the total: next group's first level when group 0 has one
        {{3, 0, 2}, 3, 2, 0},  // an empty group contributes nothing
        {{0, 2}, 0, 1, 0},     // a new player starts in the first group that holds a level
        {{0, 0, 2}, -3, 2, 0}, {{0, 2}, 2, 1, 0},  {{0, 0}, 7, 0, 0},  // no level at all: group 0, index 0
                                                                       // instead of looping forever
    };
    for (const Case& c : cases) {
        const LevelGroupConfig config = Groups(c.sizes);
        int index = -1;
        EXPECT_EQ(config.GetGroupId(c.level, index), c.group) << "level " << c.level;
        EXPECT_EQ(index, c.index) << "level " << c.level;
    }
}

TEST(LevelGroupConfig, GroupRoundWrapsAndNoGroupsGivesNone) {
    const LevelGroupConfig config = Groups({1, 1, 1});
    EXPECT_EQ(config.GetGroupRound(3), &config.groups[0]);
    EXPECT_EQ(config.GetGroupRound(4), &config.groups[1]);
    int index = 0;
    EXPECT_EQ(LevelGroupConfig{}.GetGroupWithLevel(3, index), nullptr);
    EXPECT_EQ(LevelGroupConfig{}.GetGroupRound(0), nullptr);
}

TEST(EcsExtension, RoundCountDividesByTheRoundLength) {
    Config config;
    for (int i = 0; i < 10; ++i) config.level.levels.push_back("x");
    LevelSaves saves;
    const std::pair<int, int> cases[] = {{0, 0}, {9, 0}, {10, 1}, {25, 2}, {-5, 0}};
    for (auto [level, rounds] : cases) {
        saves.level = level;
        EXPECT_EQ(EcsExtension::GetRoundCount(saves, config), rounds) << "level " << level;
    }
    config.level.levels.clear();
    saves.level = 25;
    EXPECT_EQ(EcsExtension::GetRoundCount(saves, config), 0);
}

TEST(UpgradeConfig, CostJumpsToTheSecondIncrementAtLevelTen) {
    UpgradeConfig::Cost cost{10, 20, 100, 50, 80};
    const std::pair<int, int> cases[] = {{0, 10},  {1, 20},   {2, 100}, {3, 150},
                                         {9, 450}, {10, 740}, {11, 820}};
    for (auto [level, expected] : cases) EXPECT_EQ(cost.Get(level), expected) << "level " << level;
}

}  // namespace
}  // namespace Client

namespace Client {
namespace {

TEST(UpgradeSaves, BonusesAndCostsFollowThePurchasedLevels) {
    UpgradeConfig config;
    config.hp.multiplier = 10;
    config.damage.multipler = 3;
    config.units.cost = {100, 200, 300, 50, 80};
    config.hp.cost = {1, 2, 3, 4, 5};
    UpgradeSaves saves;
    saves.unitsLevel = 3;
    saves.hpLevel = 2;
    saves.damageLevel = 4;
    EXPECT_EQ(saves.GetHpAdd(config), 20);
    EXPECT_EQ(saves.GetDamageAdd(config), 12);
    EXPECT_EQ(saves.GetCostWithId(0, config), 350);
    EXPECT_EQ(saves.GetCostWithId(1, config), 3);
    EXPECT_EQ(saves.GetCostWithId(3, config), -1);
}

}  // namespace
}  // namespace Client
