// The game stops while the player is away: with the app suspended (the window minimised, the page
// hidden) the battle's clock and the door's health stand still, and both go on after the return.
#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/core/Time.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

using SuspendTest = gstest::LevelFixture;

TEST_F(SuspendTest, AMinimisedBattleKeepsItsDoorUntilThePlayerIsBack) {
    EnterFromFirstScene(0);
    StartBattle();
    auto door = [&] { return DoorHealth(); };
    const int32_t full = door();
    ASSERT_GT(full, 0);
    // Nobody shoots: the first wave reaches the gate and starts on the door.
    for (int i = 0; i < 60 * 50 && door() == full; ++i) harness->Step();
    ASSERT_LT(door(), full) << "the enemies never reached the door";
    harness->StepSeconds(1.0);
    const int32_t before = door();
    const float time = engine::Time::TimeSinceStart();
    const float inBattle = game().stateTime;

    engine::App::SetSuspended(true);
    EXPECT_TRUE(engine::App::IsSuspended());
    harness->Step(7 * 50);  // seven seconds away, at 50 polls a second
    EXPECT_EQ(door(), before);
    EXPECT_EQ(engine::Time::TimeSinceStart(), time);
    EXPECT_EQ(game().stateTime, inBattle);
    EXPECT_EQ(game().state, Game::State::Game);

    engine::App::SetSuspended(false);
    harness->Step(2 * 50);
    EXPECT_NEAR(engine::Time::TimeSinceStart() - time, 2.0f, 1e-3f) << "no catch-up for the time away";
    EXPECT_NEAR(game().stateTime - inBattle, 2.0f, 1e-3f);
    EXPECT_LT(door(), before) << "the battle goes on";
}

}  // namespace
}  // namespace Client
