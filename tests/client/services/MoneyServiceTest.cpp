/*
 * Checks the arithmetic and flag rules of three saved records on fresh objects, with no file or
 * scene: the coin balance with its dirty flag, upgrade levels looked up by number, and the level
 * number given out as text.
 */
#include <gtest/gtest.h>

#include "client/services/LevelSavesExtension.h"
#include "client/services/MoneyService.h"
#include "client/services/UpgradeSaves.h"

namespace {

TEST(MoneyService, TakeIfIsSuficesTakesOnlyWhatIsThere) {
    struct Case {
        int32_t balance, cost;
        bool taken;
        int32_t after;
    };
    // A cost equal to the balance is covered, so 10 - 10 leaves 0, while 11 is refused and leaves
    // 10. A negative cost passes and adds: 5 - (-2) gives 7.
    for (const Case& c : {Case{10, 10, true, 0}, Case{10, 11, false, 10}, Case{10, 3, true, 7},
                          Case{0, 0, true, 0}, Case{5, -2, true, 7}}) {
        SCOPED_TRACE(testing::Message() << c.balance << " - " << c.cost);
        Client::MoneyService money;
        money.amount(c.balance);
        // Setting the balance raises the flag too, so it is lowered here to let the last check see
        // the take alone.
        money.isDirty = false;
        EXPECT_EQ(money.IsSufices(c.cost), c.taken);
        EXPECT_EQ(money.TakeIfIsSufices(c.cost), c.taken);
        EXPECT_EQ(money.amount(), c.after);
        EXPECT_EQ(money.isDirty, c.taken);  // a refused take changes nothing
    }
}

TEST(MoneyService, EveryChangeMarksDirtyAndTakeHasNoFloor) {
    Client::MoneyService money;
    EXPECT_TRUE(money.IsZero());
    EXPECT_FALSE(money.isDirty);
    money.Add(5);
    EXPECT_TRUE(money.isDirty);
    money.isDirty = false;
    money.Take(8);
    EXPECT_TRUE(money.isDirty);
    EXPECT_EQ(money.amount(), -3);
    EXPECT_FALSE(money.IsZero());
}

TEST(UpgradeSaves, LevelsById) {
    Client::UpgradeSaves upgrades;
    upgrades.unitsLevel = 4;
    upgrades.hpLevel = 5;
    upgrades.damageLevel = 6;
    // Ids outside 0 to 2 give -1, not a level.
    const std::pair<int, int32_t> cases[] = {{0, 4}, {1, 5}, {2, 6}, {3, -1}, {-1, -1}};
    for (const auto& [id, level] : cases) EXPECT_EQ(upgrades.GetLevelWithId(id), level) << "id " << id;
}

TEST(LevelSaves, ShownLevelIsOneBased) {
    Client::LevelSaves levels;
    EXPECT_EQ(Client::LevelSavesExtension::GetLevelForText(levels), 1);
    levels.level = 9;
    EXPECT_EQ(Client::LevelSavesExtension::GetLevelForText(levels), 10);
}

}  // namespace
