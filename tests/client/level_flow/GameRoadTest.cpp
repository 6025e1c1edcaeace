// The whole road with a scripted player, from the first scene on: the first level's lobby asks
// for the consent screen (the SDK is up by then and says a dialog applies), the player accepts,
// presses the start button, wins with the debug key and leaves through the win screen's button;
// the next level opens its own lobby on the advanced counter.
#include <gtest/gtest.h>

#include <variant>

#include "client/services/LevelSaves.h"
#include "client/services/NetServiceSaves.h"
#include "client/services/PlayerSaves.h"
#include "engine/audio/Audio.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

using GameRoadTest = gstest::LevelFixture;

// Window pixels (origin bottom-left, 540 x 960): the consent screen's accept button and the win
// screen's next button sit at (270, 300), the lobby's start button at (270, 100). The first level
// is requested 1 s after start; the script acts on it from 1.5 s.
TEST_F(GameRoadTest, FromTheFirstSceneThroughConsentBattleAndWinToTheNextLevel) {
    engine::sdk::AdsMediationSdk::Instance().settings().consentDialogState =
        engine::sdk::ConsentDialogState::Applies;
    StartGame(
        Script("{\"time\": 1.5, \"pointer\": \"down\", \"x\": 270, \"y\": 300}\n"
               "{\"time\": 1.52, \"pointer\": \"up\", \"x\": 270, \"y\": 300}\n"
               "{\"time\": 1.7, \"pointer\": \"down\", \"x\": 270, \"y\": 100}\n"
               "{\"time\": 1.72, \"pointer\": \"up\", \"x\": 270, \"y\": 100}\n"
               "{\"time\": 2.0, \"key\": \"down\", \"name\": \"F2\"}\n"
               "{\"time\": 2.02, \"key\": \"up\", \"name\": \"F2\"}\n"
               "{\"time\": 2.5, \"pointer\": \"down\", \"x\": 270, \"y\": 300}\n"
               "{\"time\": 2.52, \"pointer\": \"up\", \"x\": 270, \"y\": 300}\n"));
    engine::Audio::Reset();
    ASSERT_TRUE(harness->LoadScene("Init"));

    harness->StepSeconds(1.4);
    ASSERT_EQ(SceneRequests("levels/Level01"), 1);
    ASSERT_TRUE(FindLevel());
    EXPECT_EQ(game().state, Game::State::Lobby);
    EXPECT_TRUE(canvas->gdrpScreen->activeSelf());  // asked for by the lobby's entry
    EXPECT_EQ(reporter.Named("level_start").size(), 1u);
    EXPECT_EQ(engine::Audio::WantedMusic(), "music_lobby");

    harness->StepSeconds(0.2);  // accept
    EXPECT_FALSE(canvas->gdrpScreen->activeSelf());
    EXPECT_TRUE(save().netServiceSaves->isGdrpFirstShow);
    EXPECT_EQ(game().state, Game::State::Lobby);

    const int experience = save().playerSaves->experience;
    harness->StepSeconds(0.3);  // start
    EXPECT_EQ(game().state, Game::State::Game);
    EXPECT_TRUE(canvas->gameScreen->gameObject().activeSelf());
    EXPECT_EQ(engine::Audio::WantedMusic(), "music_battle");

    harness->StepSeconds(0.3);  // F2
    EXPECT_EQ(game().state, Game::State::Win);
    EXPECT_TRUE(canvas->winScreen->gameObject().activeSelf());
    EXPECT_GT(save().playerSaves->experience, experience);
    EXPECT_EQ(SceneRequests("levels/Level02"), 0);
    EXPECT_EQ(engine::Audio::CountInHistory("win"), 1);  // the stinger, over no music
    EXPECT_EQ(engine::Audio::WantedMusic(), "");

    harness->StepSeconds(0.5);  // "win.next"; no advert before the cooldown, so no wait
    EXPECT_EQ(SceneRequests("levels/Level02"), 1);
    EXPECT_EQ(save().levelSaves->level, 1);
    harness->Step(3);
    const auto starts = reporter.Named("level_start");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(std::get<int32_t>(starts[1].params[0].value), 1);
    ASSERT_EQ(reporter.Named("level_finish").size(), 1u);
}

}  // namespace
}  // namespace Client
