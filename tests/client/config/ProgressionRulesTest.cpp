// The rules the configuration records carry: experience per win and unlocks, enemies per wave.
#include <gtest/gtest.h>

#include <memory>

#include "client/config/WavePointSharedConfig.h"
#include "client/systems/PlayerSavesExtension.h"
#include "engine/core/Random.h"

namespace Client {
namespace {

// Builds a config with the table in the order given, unsorted, and with a number of empty lock
// items, which is enough for rules that depend only on the length of the list.
PlayerExperienceConfig Experience(std::initializer_list<std::pair<int, int>> table, int items) {
    PlayerExperienceConfig config;
    for (auto [level, experience] : table) config.experiencePerLevel.push_back({level, experience});
    config.lockItems.resize(static_cast<size_t>(items));
    return config;
}

// The lookup walks to the first entry above the asked level and takes the one before it: level 4
// stops at 5 and yields 50. Level 99 finds no greater entry and yields the last, 30.
TEST(PlayerExperienceConfig, ExperienceComesFromTheEntryBeforeTheFirstGreaterLevel) {
    const PlayerExperienceConfig config = Experience({{0, 50}, {5, 40}, {10, 30}}, 4);
    const std::pair<int, int> cases[] = {{0, 50}, {4, 50}, {5, 40}, {9, 40}, {10, 30}, {99, 30}};
    for (auto [level, experience] : cases)
        EXPECT_EQ(config.GetExperienceWithLevel(level), experience) << level;
    // Below the whole table the walk ends at once and yields the last entry, not the first.
    EXPECT_EQ(Experience({{2, 50}, {5, 40}}, 4).GetExperienceWithLevel(0), 40);
    EXPECT_EQ(Experience({}, 4).GetExperienceWithLevel(3), 0);
}

// Being in the list and naming an item are separate answers: index 1 is in the list but its item
// is null, so callers must still check the pointer.
TEST(PlayerExperienceConfig, ItemAtNamesOnlyFilledEntriesOfTheList) {
    PlayerExperienceConfig config = Experience({}, 0);
    const auto item = std::make_shared<PlayerLockItemConfig>();
    config.lockItems.emplace_back("item", item);
    config.lockItems.emplace_back();  // an entry that names no asset
    const struct {
        int64_t index;
        bool inList;
        const PlayerLockItemConfig* item;
    } cases[] = {{-1, false, nullptr}, {0, true, item.get()}, {1, true, nullptr}, {2, false, nullptr}};
    for (const auto& c : cases) {
        EXPECT_EQ(config.InList(c.index), c.inList) << c.index;
        EXPECT_EQ(config.ItemAt(c.index), c.item) << c.index;
    }
}

// A full bar is 100. The result reports where the bar stops, while the save already holds the
// state after the unlock, so endExperience can be 100 with saves.experience at 0.
TEST(PlayerSavesExtension, AFullBarUnlocksOneItemAndDropsTheExcess) {
    const PlayerExperienceConfig config = Experience({{0, 60}}, 4);
    PlayerSaves saves;  // 2 items open, experience 0
    AddExperienceResult r = PlayerSavesExtension::AddPlayerExperience(saves, config, 0);
    EXPECT_TRUE(r.isSuccess);
    EXPECT_EQ(r.startExperience, 0);
    EXPECT_EQ(r.endExperience, 60);
    // With 2 items open, the next to unlock has index 2, since items count from zero.
    EXPECT_EQ(r.currentUnlockItemId, 2);
    EXPECT_EQ(saves.experience, 60);

    r = PlayerSavesExtension::AddPlayerExperience(saves, config, 0);  // 120: one unlock, 20 dropped
    EXPECT_EQ(r.startExperience, 60);
    EXPECT_EQ(r.endExperience, 100);
    EXPECT_EQ(saves.openUnitsCount, 3);
    EXPECT_EQ(saves.experience, 0);

    saves.openUnitsCount = 4;  // everything unlocked: nothing changes
    r = PlayerSavesExtension::AddPlayerExperience(saves, config, 0);
    EXPECT_FALSE(r.isSuccess);
    EXPECT_EQ(saves.experience, 0);
    EXPECT_EQ(PlayerSavesExtension::GetUnlockUnitsCount(saves, config), 4);
    saves.openUnitsCount = 9;
    // The unlocked count is limited to the list's length, so a save with 9 open units still gives
    // 4.
    EXPECT_EQ(PlayerSavesExtension::GetUnlockUnitsCount(saves, config), 4);
    // A count no play produces unlocks nothing and indexes nothing (it once read lockItems[-1]).
    saves.openUnitsCount = -1;
    r = PlayerSavesExtension::AddPlayerExperience(saves, config, 0);
    EXPECT_FALSE(r.isSuccess);
    EXPECT_EQ(saves.openUnitsCount, -1);
    EXPECT_EQ(PlayerSavesExtension::GetUnlockUnitsCount(saves, config), 0);
}

TEST(GetWaveUnitsCountConfig, CountFollowsTheChosenRuleOnceTheUnitsLevelIsHighEnough) {
    GetWaveUnitsCountConfig config;  // rule A, both thresholds 0
    EXPECT_EQ(config.Get(3, 0), 3);
    EXPECT_EQ(config.Get(3, 2), 5);
    config.needPlayerUnitsLevelForApply = 2;
    // The units level must exceed the threshold: at exactly 2 the wave keeps its own count of 3
    // instead of growing to 5.
    EXPECT_EQ(config.Get(3, 2), 3);
    config.methodAConfig.unitsLevelMinuend = 2;
    // Rule A adds the units level less the minuend: 3 + (3 - 2) = 4.
    EXPECT_EQ(config.Get(3, 3), 4);
    // Below the threshold the rule is skipped altogether; applying it would shrink the wave to 3 +
    // (1 - 2) = 2.
    EXPECT_EQ(config.Get(3, 1), 3);

    config.method = GetWaveUnitsCountConfig::Method::B_PlayerUnitsLevel_Random;
    config.needPlayerUnitsLevelForApply = 0;
    // Rule B adds a random number from 1 up to but not including 3 to the units level, so level 4
    // gives 5 or 6.
    config.methodBConfig = {1, 3};
    engine::Random::Seed(7);
    for (int i = 0; i < 50; ++i) {
        const int n = config.Get(100, 4);  // the wave's own count plays no part
        EXPECT_GE(n, 5);
        EXPECT_LT(n, 7);
    }
    // A value outside the enum matches no rule and yields no enemies, rather than the wave's own
    // 3.
    config.method = static_cast<GetWaveUnitsCountConfig::Method>(7);
    EXPECT_EQ(config.Get(3, 4), 0);
}

}  // namespace
}  // namespace Client
