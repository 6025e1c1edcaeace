// Battles on the shipped levels, entered from the first scene: a player who presses start and does
// nothing loses every level with the door bar falling, and no enemy ever gets past the gate line;
// a player who kills every enemy on arrival wins through the real pipeline's events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "client/components/CharacterComponents.h"
#include "client/components/WaveComponents.h"
#include "client/config/Idents.h"
#include "client/view/CharacterView.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

// The door's field-side face; enemies come from +z.
constexpr float kGateFaceZ = -2.5f;
constexpr double kIdleLimitSeconds = 150;

class IdleBattleTest : public gstest::LevelFixture, public ::testing::WithParamInterface<int> {};

TEST_P(IdleBattleTest, AnIdlePlayerLosesTheLevelWithTheDoorBarFalling) {
    const int level = GetParam();
    EnterFromFirstScene(level);
    StartBattle();
    const int full = DoorHealth();
    ASSERT_GT(full, 0);

    double seconds = 0;
    float deepest = 1e9f;
    int barBefore = full;
    bool barFell = false;
    while (game().state == Game::State::Game && seconds < kIdleLimitSeconds) {
        harness->Step(5);
        seconds += 5 * kFrame;
        for (const auto& enemy : service().teamBTransforms)
            if (enemy) deepest = std::min(deepest, enemy->position().z);
        const int now = DoorHealth();
        if (now >= 0 && now < barBefore) barFell = true;
        if (now >= 0) barBefore = now;
    }
    EXPECT_EQ(game().state, Game::State::Fail)
        << LevelScene(level) << " still stands after " << seconds << " s";
    EXPECT_TRUE(barFell);
    EXPECT_GT(deepest, kGateFaceZ - 0.3f) << "an enemy got past the gate line";
    EXPECT_FALSE(canvas->gameScreen->gameObject().activeSelf());
    EXPECT_FALSE(harness->log().Contains("Unit not on nav mesh"));
    ::testing::Test::RecordProperty("idleSeconds", static_cast<int>(seconds));
    std::printf("%s: idle battle lost after %.1f s\n", LevelScene(level).c_str(), seconds);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, IdleBattleTest,
                         ::testing::Range(0, gstest::LevelFixture::kLevelCount),
                         [](const auto& test) { return "Level" + std::to_string(test.param + 1); });

// Every enemy that appears is struck down in the same frame (as a perfect player would): the waves
// follow one another at once and the last death wins the level, seen by the game one frame later.
using PerfectPlayerTest = gstest::LevelFixture;

TEST_F(PerfectPlayerTest, KillingEveryEnemyWinsTheLevelThroughTheRealEvents) {
    EnterFromFirstScene(4);
    StartBattle();
    int kills = 0;
    for (int frame = 0; frame < 6000 && game().state == Game::State::Game; ++frame) {
        auto& enemies = world().GetFilter<engine::ecs::Filter<engine::ecs::Inc<Character, Health>>>();
        for (int i = 0; i < enemies.Count(); ++i) {
            const int e = enemies.Entity(i);
            if (world().Get<Character>(e).teamId != Idents::Team::EnemyId) continue;
            world().Get<Damage>(e).amount += 100000;
            ++kills;
        }
        harness->Step();
    }
    ASSERT_EQ(game().state, Game::State::Win);
    harness->Step(2);  // the win screen's entry
    EXPECT_GT(kills, 0);
    EXPECT_GT(DoorHealth(), 0);
    EXPECT_EQ(Count<WavePoint>(), 0);
    EXPECT_TRUE(canvas->winScreen->gameObject().activeSelf());
}

}  // namespace
}  // namespace Client
