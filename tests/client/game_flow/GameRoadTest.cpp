// The whole road of a level with a scripted player: the start button's pointer-down opens the
// battle, the debug key wins it, the win screen's button asks for the next level, and the next
// level scene opens its own lobby on the advanced counter.
#include <gtest/gtest.h>

#include <variant>

#include "client/services/LevelSaves.h"
#include "client/services/PlayerSaves.h"
#include "tests/client/game_flow/GameFlowFixture.h"

namespace Client::testing {
namespace {

using GameRoadTest = GameFlowFixture;

// Window pixels (origin bottom-left) of the buttons on the 540 x 960 window: the lobby's start
// button (270, 100) and the win screen's next button (270, 300).
TEST_F(GameRoadTest, StartWinAndNextLevelWithScriptedInput) {
    Load("levels/Level01",
         "{\"frame\": 10, \"pointer\": \"down\", \"x\": 270, \"y\": 100}\n"
         "{\"frame\": 11, \"pointer\": \"up\", \"x\": 270, \"y\": 100}\n"
         "{\"frame\": 40, \"key\": \"down\", \"name\": \"F2\"}\n"
         "{\"frame\": 41, \"key\": \"up\", \"name\": \"F2\"}\n"
         "{\"frame\": 60, \"pointer\": \"down\", \"x\": 270, \"y\": 300}\n"
         "{\"frame\": 61, \"pointer\": \"up\", \"x\": 270, \"y\": 300}\n");
    const int experience = save().playerSaves->experience;
    harness->Step(20);
    EXPECT_EQ(game().state, Game::State::Game);
    EXPECT_TRUE(canvas->gameScreen->gameObject().activeSelf());
    harness->Step(25);
    EXPECT_EQ(game().state, Game::State::Win);
    EXPECT_TRUE(canvas->winScreen->gameObject().activeSelf());
    EXPECT_GT(save().playerSaves->experience, experience);
    EXPECT_EQ(SceneRequests("levels/Level02"), 0);

    harness->Step(20);  // the click on "win.next"; no advert before the cooldown, so no wait
    EXPECT_EQ(SceneRequests("levels/Level02"), 1);
    EXPECT_EQ(save().levelSaves->level, 1);
    harness->Step(3);
    const auto starts = reporter.Named("level_start");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(std::get<int32_t>(starts[1].params[0].value), 1);
    ASSERT_EQ(reporter.Named("level_finish").size(), 1u);
}

}  // namespace
}  // namespace Client::testing
