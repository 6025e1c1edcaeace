// The played battles that bench/battle and the game's --played-battle measure: each case's save
// takes the bot into its own level's battle, and the figures cover the measured frames only.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "client/measure/PlayedBattle.h"
#include "tests/client/support/GameProcess.h"

namespace {

namespace measure = Client::measure;

long long g_allocations = 0;
long long CountedAllocations() {
    return g_allocations += 3;  // every reading looks like three allocations since the last
}

struct Case {
    const char* battle;
    const char* scene;
};

TEST(PlayedBattleTest, EachCaseReachesItsLevelsBattleAndMeasuresOnlyTheMeasuredFrames) {
    for (const Case c : {Case{"L1New", "levels/Level01"}, Case{"L18Full", "levels/Level18"}}) {
        SCOPED_TRACE(c.battle);
        const measure::PlayedBattleCase* battleCase = measure::FindPlayedBattleCase(c.battle);
        ASSERT_NE(battleCase, nullptr);
        measure::PlayedBattle battle(*battleCase, 20, CountedAllocations, gstest::ResetGameProcess);
        ASSERT_TRUE(battle.Start()) << battle.error();
        ASSERT_EQ(battle.AdvanceToReady(), measure::PlayedBattle::Stage::Ready) << battle.error();
        for (int i = 0; i < 7; ++i) battle.MeasureFrame();

        const nlohmann::json figures = nlohmann::json::parse(measure::FiguresJson(battle));
        EXPECT_EQ(figures["battle"], c.battle);
        EXPECT_EQ(figures["scene"], c.scene);
        EXPECT_EQ(figures["frames"], 7);
        EXPECT_EQ(figures["in_battle"], 7);
        EXPECT_GT(figures["ms_mean"].get<double>(), 0);
        EXPECT_GE(figures["physics_share"].get<double>(), 0);
        EXPECT_LE(figures["physics_share"].get<double>(), 1);
        // Two readings a frame, three apart: three allocations in each measured frame.
        EXPECT_DOUBLE_EQ(figures["allocs_per_frame"].get<double>(), 3);
        EXPECT_EQ(figures["alloc_frames"], 7);
        EXPECT_EQ(figures["draw_calls"], 0);  // headless: nothing is drawn
    }
}

TEST(PlayedBattleTest, WithoutACounterTheAllocationFiguresAreLeftOut) {
    measure::PlayedBattle battle(*measure::FindPlayedBattleCase("L1New"), 0, nullptr,
                                 gstest::ResetGameProcess);
    ASSERT_TRUE(battle.Start()) << battle.error();
    ASSERT_EQ(battle.AdvanceToReady(), measure::PlayedBattle::Stage::Ready) << battle.error();
    battle.MeasureFrame();
    const nlohmann::json figures = nlohmann::json::parse(measure::FiguresJson(battle));
    EXPECT_EQ(figures["frames"], 1);
    EXPECT_FALSE(figures.contains("allocs_per_frame"));
    EXPECT_EQ(measure::FindPlayedBattleCase("L2New"), nullptr);
}

}  // namespace
