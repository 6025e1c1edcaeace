// The road from process start to a level and between levels, headless with a fixed frame time:
// the first scene waits for the advert SDK, requests the current level and saves; level scenes
// rebuild their world and pipeline but keep the process-wide services.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "client/components/LevelComponents.h"
#include "client/services/AdsService.h"
#include "client/services/NetServicesInit.h"
#include "client/services/SaveService.h"
#include "client/view/GameStartup.h"
#include "client/view/SaveNotice.h"
#include "engine/app/TestHarness.h"
#include "engine/core/Paths.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/SdkReset.h"
#include "shared/SaveUtility.h"
#include "shared/Service.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

class LevelFlowTest : public gstest::LevelFixture {
protected:
    void Start() {
        StartGame();
        ASSERT_TRUE(harness->LoadScene("Init"));
    }
    // Steps until a scene request for `scene` has been logged; returns its logged time (or -1).
    double StepUntilRequest(const std::string& scene, double maxSeconds) {
        const std::regex line("SceneManager\\.LoadScene\\(" + scene + "\\) frame=\\d+ time=([0-9.]+)");
        for (int i = 0; i < static_cast<int>(maxSeconds / 0.02); ++i) {
            harness->Step();
            for (const engine::LogLine& l : harness->log().Lines()) {
                std::smatch m;
                if (std::regex_search(l.text, m, line)) return std::stod(m[1]);
            }
        }
        return -1;
    }
    int Requests(const std::string& scene) {
        return harness->log().Count("SceneManager.LoadScene(" + scene + ")");
    }
    std::filesystem::path SaveFile() const { return File(); }
    GameStartup* Level() { return engine::FindObjectOfType<GameStartup>(); }
};

TEST_F(LevelFlowTest, FirstLevelIsRequestedOneSecondAfterStartWhenTheSdkIsReady) {
    Start();
    EXPECT_TRUE(std::filesystem::is_directory(Folder()));  // made at start-up
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));
    const double t = StepUntilRequest("levels/Level01", 10);
    EXPECT_GE(t, 1.0);
    EXPECT_LT(t, 1.1);
    EXPECT_TRUE(std::filesystem::exists(SaveFile())) << "the state is saved right after the request";
    harness->Step();
    ASSERT_NE(Level(), nullptr) << "the level scene replaced the first scene";
    EXPECT_NE(Level()->world(), nullptr);
}

TEST_F(LevelFlowTest, FirstLevelIsRequestedAfterSevenSecondsWhenTheSdkNeverInitialises) {
    engine::sdk::AdsMediationSdk::Instance().settings().initDelaySeconds.reset();
    Start();
    const double t = StepUntilRequest("levels/Level01", 10);
    EXPECT_GE(t, 7.0);
    EXPECT_LT(t, 7.1);
}

TEST_F(LevelFlowTest, RestartKeepsServicesAndPoolsButBuildsANewWorld) {
    Start();
    ASSERT_GT(StepUntilRequest("levels/Level01", 10), 0);
    harness->Step();
    GameStartup* first = Level();
    ASSERT_NE(first, nullptr);
    PoolService* pools = GameStartup::poolService();
    TrailService* trails = GameStartup::trailService();
    AdsService* ads = Vortell::Service<AdsService>::Get(false);
    SaveService* save = Vortell::Service<SaveService>::Get(false);
    engine::Ref<GameStartup> firstRef(first);
    const GameService* firstGame = first->gameService();

    first->world()->Get<LevelLoadCurrentCmd>(first->world()->NewEntity());
    harness->Step(2);
    GameStartup* second = Level();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(firstRef) << "the old level scene is gone";
    EXPECT_EQ(Requests("levels/Level01"), 2);
    EXPECT_EQ(GameStartup::poolService(), pools);
    EXPECT_EQ(GameStartup::trailService(), trails);
    EXPECT_EQ(Vortell::Service<AdsService>::Get(false), ads);
    EXPECT_EQ(Vortell::Service<SaveService>::Get(false), save);
    EXPECT_EQ(engine::FindObjectsOfType<AdsService>().size(), 1u) << "no second services object";
    ASSERT_NE(second->gameService(), nullptr);
    (void)firstGame;
    EXPECT_NE(second->world(), nullptr);
}

TEST_F(LevelFlowTest, NextAndRestartInOneRunAdvanceOnceAndLoadTheNewLevelTwice) {
    Start();
    ASSERT_GT(StepUntilRequest("levels/Level01", 10), 0);
    harness->Step();
    engine::ecs::World* world = Level()->world();
    world->Get<LevelNextCmd>(world->NewEntity());
    world->Get<LevelLoadCurrentCmd>(world->NewEntity());
    harness->Step(2);
    EXPECT_EQ(Vortell::Service<SaveService>::Get(false)->levelSaves->level, 1);
    EXPECT_EQ(Requests("levels/Level02"), 2);
    auto stored = SaveService::Load();
    EXPECT_EQ(stored->levelSaves->level, 1) << "the advanced counter was written with the request";
}

TEST_F(LevelFlowTest, GarbageAndTruncatedSavesStartFromDefaultsAndAreRewritten) {
    for (const std::string& content :
         {std::string("not a save at all"), std::string("\x00\x01\x00\x00\x00", 5)}) {
        ResetProcess();
        WriteRaw(std::vector<uint8_t>(content.begin(), content.end()));
        Start();
        EXPECT_TRUE(harness->log().Contains("SaveUtility: ErrorLoad gs", engine::LogLevel::Error));
        SaveService* save = Vortell::Service<SaveService>::Get(false);
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->levelSaves->level, 0);
        EXPECT_EQ(save->playerSaves->openUnitsCount, 2);
        ASSERT_GT(StepUntilRequest("levels/Level01", 10), 0);
        Vortell::SaveUtility::ResetFolderCheck();
        EXPECT_EQ(SaveService::Load()->playerSaves->openUnitsCount, 2) << "a valid file replaced the bad one";
        harness.reset();
    }
}

TEST_F(LevelFlowTest, LosingFocusInALevelSavesAndLogsIt) {
    Start();
    ASSERT_GT(StepUntilRequest("levels/Level01", 10), 0);
    harness->Step();
    Vortell::Service<SaveService>::Get(false)->moneyService->Add(7);
    Level()->OnApplicationFocus(false);
    EXPECT_TRUE(harness->log().Contains("GameStartup.OnApplicationFocus(false): SaveService.Save"));
    EXPECT_EQ(SaveService::Load()->moneyService->amount(), 7);
}

// Saving that fails all the time (here the save folder's name is taken by a file, as when the
// folder is gone and cannot be made again) is more than a log line: the player is told once with
// the cause, and the quit reports a failure so the process ends with status 1.
TEST_F(LevelFlowTest, ASaveThatKeepsFailingIsShownOnceAndFailsTheQuit) {
    std::filesystem::remove_all(Folder());
    std::ofstream(Folder()) << "not a folder";
    Start();
    ASSERT_GT(StepUntilRequest("levels/Level01", 10), 0);
    harness->Step(3);
    EXPECT_TRUE(
        harness->log().Contains("LevelGroupLoadSystem: SaveService.Save failed", engine::LogLevel::Error));
    auto* notice = engine::FindObjectOfType<SaveNotice>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->showing());
    EXPECT_NE(notice->message().find("Progress cannot be saved: cannot create " +
                                     (Folder() / "gs.tmp").string() + ": Not a directory"),
              std::string::npos)
        << notice->message();
    EXPECT_EQ(harness->log().Count("SaveNotice: Progress cannot be saved"), 1);
    harness->StepSeconds(SaveNotice::kShowSeconds + 1);
    EXPECT_FALSE(notice->showing());
    Level()->OnApplicationFocus(false);  // fails again: not shown again
    harness->Step();
    EXPECT_EQ(harness->log().Count("SaveNotice: Progress cannot be saved"), 1);
    Level()->OnApplicationQuit();
    EXPECT_TRUE(harness->log().Contains(
        "App: the progress of this run could not be saved (3 of 3 saves failed)", engine::LogLevel::Error));
}

}  // namespace
}  // namespace Client

namespace Client {
namespace {

// Thirty restarts in a row leave exactly the objects of one level plus the persistent services:
// nothing of an old level (objects, worlds, pools' holders) piles up.
TEST_F(LevelFlowTest, RepeatedRestartsLeaveNoObjectsBehind) {
    Start();
    ASSERT_GT(StepUntilRequest("levels/Level01", 10), 0);
    harness->StepSeconds(1.5);  // the SDK objects that start late are there by now
    const size_t objectsInALevel = engine::FindObjectsOfType<engine::Transform>(true).size();
    for (int i = 0; i < 30; ++i) {
        engine::ecs::World* world = Level()->world();
        ASSERT_NE(world, nullptr);
        world->Get<LevelLoadCurrentCmd>(world->NewEntity());
        harness->Step(2);
    }
    EXPECT_EQ(Requests("levels/Level01"), 31);
    EXPECT_EQ(engine::FindObjectsOfType<engine::Transform>(true).size(), objectsInALevel);
    EXPECT_EQ(engine::FindObjectsOfType<GameStartup>().size(), 1u);
    for (const engine::LogLine& line : harness->log().Lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace
}  // namespace Client
