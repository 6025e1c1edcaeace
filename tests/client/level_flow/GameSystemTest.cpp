// The level's state machine in a real level scene: the lobby's entry in the first frame, the
// battle's start on a pointer-down, the end of the battle on the previous frame's events (and the
// debug keys), the win's pay-out and experience, and the way out to the next or the same level.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>

#include "client/components/CharacterComponents.h"
#include "client/components/DeathComponents.h"
#include "client/components/EconomyComponents.h"
#include "client/components/HudComponents.h"
#include "client/components/SlingshotComponents.h"
#include "client/components/UiComponents.h"
#include "client/components/WaveComponents.h"
#include "client/config/PlayerExperienceConfig.h"
#include "client/config/PlayerLockItemConfig.h"
#include "client/config/SceneData.h"
#include "client/services/PlayerSaves.h"
#include "client/systems/PlayerSavesExtension.h"
#include "client/view/LevelGroupPopup.h"
#include "client/view/WinScreen.h"
#include "engine/physics/Collider.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

using State = Game::State;

// Returns the first parameter with this key. A missing key records a non-fatal failure and yields
// -1, so the calling test carries on and its own comparison normally fails as well. The value must
// be stored as int32_t: std::get throws std::bad_variant_access for any other alternative.
int IntParam(const gstest::RecordedEvent& e, const std::string& key) {
    for (const auto& p : e.params)
        if (p.key == key) return std::get<int32_t>(p.value);
    ADD_FAILURE() << "no parameter " << key << " in " << e.name;
    return -1;
}

// Both accessors dereference what they find without a check, so they may be called only once a
// scene is entered. References taken from them belong to that scene and must be fetched again
// after Reload.
class GameSystemTest : public gstest::LevelFixture {
protected:
    SceneData& sceneData() { return *engine::FindObjectOfType<SceneData>(); }
    WinScreen& winScreen() { return *canvas->winScreen; }
    // Gives each table row a fresh start inside one test. The old harness is destroyed before the
    // process state is reset, and the save file is removed before EnterScene can read it. The
    // reporter outlives the harness, so its events are cleared by hand; otherwise checks such as
    // "exactly one level_finish" would also count the earlier rows.
    void Reload() {
        harness.reset();
        ResetProcess();
        // For a file that does not exist, remove just returns false, so the first row passes here
        // too.
        std::filesystem::remove(File());  // every case starts from a new save
        reporter.events.clear();
        EnterScene();
    }
};

TEST_F(GameSystemTest, LobbyIsSetUpInTheFirstFrameOnceAndIgnoresAClickOnStart) {
    EnterScene();
    ASSERT_EQ(reporter.Named("level_start").size(), 1u);
    EXPECT_EQ(IntParam(reporter.Named("level_start")[0], "level_number"), 0);
    EXPECT_EQ(game().state, State::Lobby);
    EXPECT_EQ(game().subState, 1);
    EXPECT_TRUE(canvas->lobbyScreen->activeSelf());
    EXPECT_TRUE(canvas->upgradePopup->activeSelf());  // the popup entity was bound this frame
    EXPECT_EQ(Count<UiUpgradePopup>(), 1);
    EXPECT_FALSE(sceneData().slingshotView->gameObject().activeSelf());
    // The label counts levels from one while analytics counts from zero: the same level is "1"
    // here and level_number 0 above.
    EXPECT_EQ(canvas->levelLabels[0]->text, "关卡 1");
    auto* groupPopup = engine::FindObjectOfType<LevelGroupPopup>(true);
    ASSERT_NE(groupPopup, nullptr);
    EXPECT_FALSE(groupPopup->groupIconImage->sprite.path().empty());  // filled on the lobby's request

    // Only a pointer-down starts the battle; a click (or any other widget) leaves the lobby up.
    PostUi<engine::ecs::UiClickEvent>("lobby.start");
    PostUi<engine::ecs::UiPointerDownEvent>("lobby.settings");
    harness->Step(5);
    EXPECT_EQ(game().state, State::Lobby);
    // Still one event after five more frames, so the lobby's entry ran once and was not repeated
    // while waiting.
    EXPECT_EQ(reporter.Named("level_start").size(), 1u);
    EXPECT_EQ(Count<Slingshot>(), 0);
}

TEST_F(GameSystemTest, PointerDownOnStartOpensTheBattle) {
    EnterScene();
    SlingshotView& slingshot = *sceneData().slingshotView;
    // Copied before the battle starts, because the rise moves this transform away from its
    // authored place and the copy is what the end position is compared with.
    const engine::Vector3 home = slingshot.transform().localPosition();
    StartBattle();

    EXPECT_FALSE(canvas->lobbyScreen->activeSelf());
    EXPECT_FALSE(canvas->upgradePopup->activeSelf());
    // The count was 1 in the lobby, so leaving it must remove the popup's component as well as
    // hide its object.
    EXPECT_EQ(Count<UiUpgradePopup>(), 0);
    EXPECT_TRUE(canvas->gameScreen->gameObject().activeSelf());
    EXPECT_TRUE(canvas->slingshotQueuePopup->activeSelf());
    EXPECT_EQ(Count<Slingshot>(), 1);
    EXPECT_EQ(Count<CameraControll>(), 1);
    EXPECT_EQ(Count<SlingshotControllA>(), 1);  // the generated config picks scheme A
    EXPECT_EQ(Count<UiSlingshotQueuePopup>(), 1);
    EXPECT_EQ(Count<UiProgressBar>(), 1);
    EXPECT_EQ(Count<UiGameHelper>(), 1);
    EXPECT_EQ(Count<WavePoint>(), 1);  // Level01 has its centre point only

    ASSERT_EQ(Count<Door>(), 1);
    GameService& service = *startup->gameService();
    ASSERT_TRUE(service.doorTarget.IsAlive());
    int door = 0;
    // The target holds a packed entity, not a bare id. Unpack fills door only for an entity that
    // is still alive, so the result is asserted before the id is used in the lookups below.
    ASSERT_TRUE(service.doorTarget.entity.Unpack(world(), door));
    EXPECT_TRUE(world().Has<Door>(door));
    // Current and maximum health both come from the scene's doorHealth, so the door opens the
    // battle undamaged.
    EXPECT_EQ(world().Get<Health>(door).cur, sceneData().doorHealth);
    EXPECT_EQ(world().Get<Health>(door).max, sceneData().doorHealth);
    EXPECT_EQ(service.doorTarget.transform.get(), sceneData().door.get());
    const auto* collider = sceneData().door->gameObject().GetComponent<engine::Collider>();
    ASSERT_NE(collider, nullptr);
    // The collider map has to lead to the same packed entity as doorTarget, so that finding the
    // door by its collider and finding it as the target agree.
    ASSERT_EQ(service.colliders.count(collider), 1u);
    EXPECT_EQ(service.colliders.at(collider), service.doorTarget.entity);

    // The slingshot rises from below into its place within a second.
    EXPECT_TRUE(slingshot.gameObject().activeSelf());
    // Checked right after the start, while the slingshot must still be well away from its place;
    // 1.1 s later, a little over the rise time, it must be back there almost exactly.
    EXPECT_GT(glm::distance(slingshot.transform().localPosition(), home), 0.5f);
    harness->StepSeconds(1.1);
    EXPECT_LT(glm::distance(slingshot.transform().localPosition(), home), 1e-4f);
}

// Wave points are created when the battle starts, so each row edits the scene data after Reload
// and before StartBattle.
TEST_F(GameSystemTest, WavePointsComeFromTheSingleFieldAndTheListSkippingEmptyElements) {
    struct Case {
        const char* name;
        bool single;
        int listed, empty;  // authored points and empty elements in enemyWavePoints
        int expected;
    };
    // In the last row the single field gives 1 point and the list gives 2, with its null skipped,
    // which makes 3. All three refer to the same object, so the expected count also shows that
    // duplicates are not merged.
    const Case cases[] = {
        {"none at all", false, 0, 0, 0},
        {"single field only", true, 0, 0, 1},
        {"list with an empty element", true, 2, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reload();
        SceneData& data = sceneData();
        ASSERT_FALSE(data.enemyWavePoints.empty());
        // Keeps its own reference, because the list it comes from is cleared below and the point
        // is then reused for every authored slot.
        const engine::Ref<EnemyWavePoint> point = data.enemyWavePoints[0];
        data.enemyWavePoint = c.single ? point : nullptr;
        data.enemyWavePoints.clear();
        for (int i = 0; i < c.listed; ++i) data.enemyWavePoints.push_back(point);
        // Nulls go to the front, so code that stopped at the first empty element would miss the
        // real points behind it.
        for (int i = 0; i < c.empty; ++i) data.enemyWavePoints.insert(data.enemyWavePoints.begin(), nullptr);
        StartBattle();
        EXPECT_EQ(Count<WavePoint>(), c.expected);
        // One log line is expected for each null element, and none for the rows without any.
        EXPECT_EQ(harness->log().Count("SceneData.enemyWavePoints[] Null element"), c.empty);
    }
}

// The rows fix the order of precedence: all enemies dead beats a fallen door, and a fallen door
// beats the F2 key. That is why "both in one frame" is a win while "F2 but the door falls" is a
// fail.
TEST_F(GameSystemTest, BattleEndsOnTheEventsAndKeysAndAWinBeatsAFallenDoor) {
    struct Case {
        const char* name;
        bool door, enemiesDead;
        const char* key;  // debug key pressed in the same frame, or null
        State expected;
    };
    const Case cases[] = {
        {"door falls", true, false, nullptr, State::Fail},
        {"enemies dead", false, true, nullptr, State::Win},
        {"both in one frame", true, true, nullptr, State::Win},
        {"F2", false, false, "F2", State::Win},
        {"F3", false, false, "F3", State::Fail},
        {"F2 but the door falls", true, false, "F2", State::Fail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reload();
        StartBattle();
        if (c.door) Post<DoorDestroyEvent>();
        if (c.enemiesDead) Post<EnemyAllDeadEvent>();
        if (c.key != nullptr) {
            // Scripted input is addressed by absolute frame number, so it is built from the
            // harness's current frame. At frame 7 the key goes down on 7, the frame the next Step
            // runs and the one that also sees the posted events, and comes up on 8.
            const std::string f = std::to_string(harness->frame());
            const std::string next = std::to_string(harness->frame() + 1);
            ASSERT_TRUE(harness->SetInputText("{\"frame\": " + f + ", \"key\": \"down\", \"name\": \"" +
                                              c.key + "\"}\n{\"frame\": " + next +
                                              ", \"key\": \"up\", \"name\": \"" + c.key + "\"}\n"));
        }
        // Exactly one frame: the new state and the battle's clean-up are both expected without any
        // delay.
        harness->Step();
        EXPECT_EQ(game().state, c.expected);
        // The battle's exit ran in the same frame.
        EXPECT_EQ(Count<Slingshot>(), 0);
        EXPECT_EQ(Count<UiProgressBar>(), 0);
        EXPECT_EQ(Count<WavePoint>(), 0);
        EXPECT_FALSE(canvas->slingshotQueuePopup->activeSelf());
        EXPECT_FALSE(canvas->gameScreen->gameObject().activeSelf());
        EXPECT_EQ(Count<Door>(), 1);  // the door stays until the scene ends

        // The result screen and the level_finish event are checked one frame after the state
        // changes.
        harness->Step();
        const bool won = c.expected == State::Win;
        EXPECT_EQ(winScreen().gameObject().activeSelf(), won);
        EXPECT_EQ(canvas->failScreen->activeSelf(), !won);
        ASSERT_EQ(reporter.Named("level_finish").size(), 1u);
        const gstest::RecordedEvent finish = reporter.Named("level_finish")[0];
        ASSERT_EQ(finish.params.size(), 3u);
        // Parameters are compared by position, so their order is part of what this test fixes, not
        // just their names and values.
        EXPECT_EQ(finish.params[0], (engine::sdk::AnalyticsParam{"level_number", 0}));
        EXPECT_EQ(finish.params[1],
                  (engine::sdk::AnalyticsParam{"result", std::string(won ? "win" : "lose")}));
        EXPECT_EQ(finish.params[2].key, "time");
        EXPECT_GT(std::get<float>(finish.params[2].value), 0.0f);  // counted from the lobby's entry

        // Further events change nothing: win and fail are final.
        if (won)
            Post<DoorDestroyEvent>();
        else
            Post<EnemyAllDeadEvent>();
        harness->Step(2);
        EXPECT_EQ(game().state, c.expected);
    }
}

// The expected outcome is computed from the loaded experience config instead of being written into
// the table, so the gain per level can be tuned without editing the rows.
TEST_F(GameSystemTest, WinPaysTwentyToTwentyNineCoinsAndFillsTheBarWhileThereIsAnItemToUnlock) {
    struct Case {
        const char* name;
        int openUnits, experience;
    };
    // The rows reach the three branches below: a partly filled bar, a bar one point short of 100,
    // and a count of opened units beyond the end of lockItems.
    const Case cases[] = {{"bar fills", 2, 10}, {"bar completes", 3, 99}, {"everything unlocked", 1000, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reload();
        PlayerSaves& player = *save().playerSaves;
        // Written after Reload has created the new save and before the win reads it.
        player.openUnitsCount = c.openUnits;
        player.experience = c.experience;
        const PlayerExperienceConfig& xp = *startup->config->playerExperience;
        // The number of opened units is also the index of the next item to unlock, so a count
        // equal to or above the list's size means nothing is left.
        const bool unlocks = c.openUnits < static_cast<int>(xp.lockItems.size());
        const int gained = xp.GetExperienceWithLevel(0);
        const int money = save().moneyService->amount();
        StartBattle();
        Post<EnemyAllDeadEvent>();
        harness->Step(2);
        ASSERT_EQ(game().state, State::Win);

        // The pay-out varies within a range, so the actual amount is read back from the label and
        // reused for the balance check at the end. std::stoi throws if the text does not start
        // with a number.
        const std::string text = winScreen().rewardsLabel[0]->text;
        EXPECT_EQ(winScreen().rewardsLabel[1]->text, text);
        const int reward = std::stoi(text);
        EXPECT_GE(reward, 20);
        EXPECT_LE(reward, 29);
        // The two layouts exclude each other: state2 carries the unlock bar, state1 is shown when
        // there is nothing more to unlock.
        EXPECT_EQ(winScreen().state1->activeSelf(), !unlocks);
        EXPECT_EQ(winScreen().state2->activeSelf(), unlocks);

        float endFill = 0;
        if (!unlocks) {
            // With nothing left to unlock, the win adds no experience at all, so the stored 40
            // stays 40.
            EXPECT_EQ(player.openUnitsCount, c.openUnits);
            EXPECT_EQ(player.experience, c.experience);
        } else if (c.experience + gained >= PlayerSavesExtension::kFullBar) {
            // A completed bar opens one unit and restarts at zero, and the surplus is not carried
            // over: with a gain of 25, 99 + 25 = 124 would still leave 0, not 24.
            EXPECT_EQ(player.openUnitsCount, c.openUnits + 1);
            EXPECT_EQ(player.experience, 0);
            endFill = 1;
        } else {
            EXPECT_EQ(player.openUnitsCount, c.openUnits);
            EXPECT_EQ(player.experience, c.experience + gained);
            // The fill is a fraction of 100 points: 10 saved plus a gain of 25, for example, ends
            // at 0.35.
            endFill = static_cast<float>(c.experience + gained) / 100;
        }
        if (unlocks) {
            // Indexed by the row's count, not the player's, because a completed bar has already
            // moved the player's count on to the following item.
            const PlayerLockItemConfig& item = *xp.lockItems[static_cast<size_t>(c.openUnits)];
            EXPECT_EQ(winScreen().barImage->sprite.path(), item.sprite.path());
            EXPECT_EQ(winScreen().barBgImage->sprite.path(), item.spriteBackground.path());
            EXPECT_FALSE(item.displayName.empty());
            EXPECT_EQ(winScreen().unlockLabel->text,
                      endFill == 1 ? "已解锁 " + item.displayName : item.displayName)
                << "the unlock card names the item it fills for";
            // Two frames after the win the bar is still animating from the old experience, so it
            // lies between the old and the new fill. In the completing row that means at least
            // 0.99 but below 1.
            const float fill = winScreen().barImage->fillAmount;
            EXPECT_GE(fill, static_cast<float>(c.experience) / 100);
            EXPECT_LT(fill, endFill);  // still on its way
        }

        // The coins reach the balance when their icons land, not before.
        EXPECT_EQ(save().moneyService->amount(), money);
        // Long enough for both the coin icons to land and the bar to reach its final fill.
        harness->StepSeconds(3);
        EXPECT_EQ(save().moneyService->amount(), money + reward);
        if (unlocks) {
            EXPECT_FLOAT_EQ(winScreen().barImage->fillAmount, endFill);
        }
    }
}

TEST_F(GameSystemTest, WinNextWaitsForTheInterstitialButNoLongerThanThreeSeconds) {
    struct Case {
        const char* name;
        bool adReady;
        double showSeconds;       // how long a shown advert stays
        double minWait, maxWait;  // seconds from the click frame to the next level's request
    };
    // With an advert ready, the wait is the shorter of its show time and 3 s: 1 s for the short
    // one, 3 s for the 10 s one. The upper bounds leave room for a few frames. Without an advert
    // the show time of 2 has no effect.
    const Case cases[] = {
        {"no advert (cooldown)", false, 2, 0, 0.05},
        {"short advert", true, 1, 1, 1.2},
        {"long advert", true, 10, 3, 3.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::sdk::AdsMediationSdk::Instance().settings().showTimeSeconds = c.showSeconds;
        Reload();
        // Set again so that the show time holds whatever the process reset inside Reload does to
        // the SDK settings.
        engine::sdk::AdsMediationSdk::Instance().settings().showTimeSeconds = c.showSeconds;
        // Must follow Reload, since the ads service has to be the one that serves the new scene.
        if (c.adReady) ads().prevInterstitialTime = -1000;  // the cooldown has long passed
        harness->StepSeconds(2);                            // the SDK starts and loads an interstitial
        StartBattle();
        Post<EnemyAllDeadEvent>();
        harness->Step(2);
        ASSERT_EQ(game().state, State::Win);
        ASSERT_TRUE(winScreen().buttonObject->activeSelf());

        // Two clicks in one frame make one request.
        PostUi<engine::ecs::UiClickEvent>("win.next");
        PostUi<engine::ecs::UiClickEvent>("win.next");
        harness->Step();
        // The button is hidden and the level number advanced in the click's own frame, before any
        // wait for the advert.
        EXPECT_FALSE(winScreen().buttonObject->activeSelf());
        EXPECT_EQ(ads().levelNumber, 1);
        EXPECT_EQ(reporter.Named("video_ads_available").size(), c.adReady ? 1u : 0u);
        // With no advert to show, the finished flag is already set, so nothing holds back the next
        // level.
        EXPECT_EQ(ads().interstitialFinished, !c.adReady);

        // Counts the time after the click frame and stays 0 if the request was made in that frame.
        // The 5 s cap ends the loop when no request comes, and the count check below then fails.
        double waited = 0;
        while (SceneRequests("levels/Level02") == 0 && waited < 5) {
            harness->Step();
            waited += kFrame;
        }
        EXPECT_EQ(SceneRequests("levels/Level02"), 1);
        // The tolerance absorbs the rounding error of adding up many frame times, which can end
        // just below a whole second.
        EXPECT_GE(waited + 1e-6, c.minWait);
        EXPECT_LE(waited, c.maxWait);
        EXPECT_EQ(SceneRequests("levels/Level01"), 0);
    }
}

TEST_F(GameSystemTest, FailRestartReloadsTheSameLevelAfterTheAdvert) {
    EnterScene();
    StartBattle();
    Post<DoorDestroyEvent>();
    harness->Step(2);
    ASSERT_EQ(game().state, State::Fail);
    ASSERT_TRUE(canvas->failScreen->activeSelf());
    PostUi<engine::ecs::UiClickEvent>("win.next");  // not this screen's button
    harness->Step(3);
    // Zero here also shows that entering the level did not count as a request, so the single one
    // expected below comes from the restart button.
    EXPECT_EQ(SceneRequests("levels/Level01"), 0);

    PostUi<engine::ecs::UiClickEvent>("fail.restart");
    PostUi<engine::ecs::UiClickEvent>("fail.restart");
    harness->Step(2);  // no advert is ready, so the reload follows in the next frame
    EXPECT_EQ(SceneRequests("levels/Level01"), 1);
    EXPECT_EQ(SceneRequests("levels/Level02"), 0);
    // Unlike a win, a fail leaves the saved level counter where it was.
    EXPECT_EQ(save().levelSaves->level, 0);
}

}  // namespace
}  // namespace Client
