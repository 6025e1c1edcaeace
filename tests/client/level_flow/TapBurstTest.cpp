// Taps aimed at a result screen stay on it: a burst of quick taps on "fail.restart" and a double
// tap on "win.next" reload or advance the level, and the taps that follow the first do not land
// on the new lobby, where the upgrade card for health sits under the same spot. The input is a
// script of the kind --record writes, played through the real scene, canvas and emitter.
#include <gtest/gtest.h>

#include <string>

#include "client/autoplay/WidgetLocator.h"
#include "client/services/LevelSaves.h"
#include "client/services/MoneyService.h"
#include "client/services/UpgradeSaves.h"
#include "engine/core/InputScript.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

// What a tap that leaked into the lobby would change: the balance, the upgrade levels, and the
// adverts (a rewarded video is offered once the balance runs short).
struct Account {
    int32_t coins, units, hp, damage;
    bool advertShowing;
    std::string rewardedPlacement;
    size_t advertEvents;
    friend bool operator==(const Account&, const Account&) = default;
};

void PrintTo(const Account& a, std::ostream* os) {
    *os << "coins " << a.coins << ", upgrades " << a.units << "/" << a.hp << "/" << a.damage << ", advert "
        << (a.advertShowing ? "showing" : "none") << ", rewarded '" << a.rewardedPlacement << "', "
        << a.advertEvents << " advert events";
}

class TapBurstTest : public gstest::LevelFixture {
protected:
    Account Snapshot() {
        const UpgradeSaves& u = *save().upgradeSaves;
        return {save().moneyService->amount(),
                u.unitsLevel,
                u.hpLevel,
                u.damageLevel,
                engine::sdk::AdsMediationSdk::Instance().showingAdvert().has_value(),
                ads().prevRewardedPlacement,
                reporter.Named("video_ads_available").size() + reporter.Named("video_ads_watch").size()};
    }
    // Taps `count` times at `at` from `time` on, `gap` seconds apart, each press released 10 ms
    // later: what `xdotool click --repeat 12 --delay 40` gives, in --input form.
    static std::string Burst(double time, engine::Vector2 at, int count, double gap) {
        engine::InputScript script;
        for (int i = 0; i < count; ++i) {
            engine::InputEvent e;
            e.kind = engine::InputEvent::Kind::PointerDown;
            e.position = at;
            script.Add(engine::InputScript::AtTime(time + i * gap, e));
            e.kind = engine::InputEvent::Kind::PointerUp;
            script.Add(engine::InputScript::AtTime(time + i * gap + 0.01, e));
        }
        return script.ToText();
    }
    // From a lobby of 1000 coins, presses the start button and ends the battle with `key` (F2 wins,
    // F3 fails); returns once the result screen has been up for a second.
    void PlayTo(const char* key) {
        std::string script = Burst(0.5, engine::Vector2(270, 100), 1, 0);  // the lobby's start button
        script += "{\"time\": 1.0, \"key\": \"down\", \"name\": \"" + std::string(key) + "\"}\n";
        script += "{\"time\": 1.02, \"key\": \"up\", \"name\": \"" + std::string(key) + "\"}\n";
        EnterScene("levels/Level01", script);
        save().moneyService->Add(1000 - save().moneyService->amount());
        harness->StepSeconds(0.8);
        ASSERT_EQ(game().state, Game::State::Game);
        harness->StepSeconds(1.2);
    }
    // The level scene that replaced the one played (the lobby of the reloaded or next level).
    void FollowSceneChange() { ASSERT_TRUE(FindLevel()); }
};

TEST_F(TapBurstTest, TwelveQuickTapsOnRestartReloadTheLevelAndBuyNothing) {
    PlayTo("F3");
    ASSERT_EQ(game().state, Game::State::Fail);
    const std::optional<engine::Vector2> restart = WidgetLocator::Find("fail.restart");
    ASSERT_TRUE(restart.has_value());
    const GameStartup* failed = startup;
    const Account before = Snapshot();
    const double now = harness->frame() * kFrame;
    ASSERT_TRUE(harness->SetInputText(Burst(now + 0.1, *restart, 12, 0.04)));
    harness->StepSeconds(1.0);

    FollowSceneChange();
    EXPECT_NE(startup, failed) << "the level was reloaded";
    EXPECT_EQ(game().state, Game::State::Lobby);
    EXPECT_EQ(WidgetLocator::NameAt(*restart), "upgrade.hp") << "the burst's spot in the new lobby";
    EXPECT_EQ(Snapshot(), before);

    // The lobby is not dead: a tap of the player's own, after a pause, buys.
    ASSERT_TRUE(harness->SetInputText(Burst(harness->frame() * kFrame + 0.1, *restart, 1, 0)));
    harness->StepSeconds(0.3);
    EXPECT_EQ(save().upgradeSaves->hpLevel, before.hp + 1);
}

TEST_F(TapBurstTest, ADoubleTapOnNextWithNoAdvertBetweenLeavesTheNextLobbyAlone) {
    PlayTo("F2");
    ASSERT_EQ(game().state, Game::State::Win);
    ads().skipAd = true;        // no advert between the levels
    harness->StepSeconds(2.0);  // the reward coins arrive
    const std::optional<engine::Vector2> next = WidgetLocator::Find("win.next");
    ASSERT_TRUE(next.has_value());
    const Account before = Snapshot();
    const double now = harness->frame() * kFrame;
    ASSERT_TRUE(harness->SetInputText(Burst(now + 0.1, *next, 2, 0.12)));
    harness->StepSeconds(1.0);

    FollowSceneChange();
    EXPECT_EQ(save().levelSaves->level, 1) << "on to the next level";
    EXPECT_EQ(game().state, Game::State::Lobby);
    EXPECT_FALSE(WidgetLocator::NameAt(*next).empty()) << "the second tap's spot holds a widget";
    EXPECT_EQ(Snapshot(), before);
}

// The same burst as a player made it in a window, recorded with --record (restart_burst.jsonl),
// played from the first scene on with 1000 coins in the save.
TEST_F(TapBurstTest, ARecordedBurstOnRestartBuysNothing) {
    {
        std::unique_ptr<SaveService> stored = SaveService::Load();
        stored->moneyService->Add(1000 - stored->moneyService->amount());
        stored->Save();
    }
    ResetProcess();
    auto script = engine::InputScript::Load("tests/client/level_flow/restart_burst.jsonl");
    ASSERT_TRUE(script) << script.error;
    StartGame(std::move(*script.script));
    ASSERT_TRUE(harness->LoadScene("Init"));

    harness->StepSeconds(8.4);  // the fail screen, just before the burst
    FollowSceneChange();
    ASSERT_EQ(game().state, Game::State::Fail);
    const Account before = Snapshot();
    EXPECT_EQ(before.coins, 1000);
    harness->StepSeconds(1.5);
    EXPECT_EQ(SceneRequests("levels/Level01"), 2) << "the first load and the restart";
    FollowSceneChange();
    EXPECT_EQ(game().state, Game::State::Lobby);
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace Client
