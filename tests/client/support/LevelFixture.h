// The game as its tests run it: a fresh data directory, the process-wide services and simulated
// SDKs reset before and after (GameProcess.h), everything InstallGame registers, and a harness
// stepping 0.02 s a frame headless, with a recorder in place of the analytics reporter. A test
// enters a level by its scene (EnterScene) or as a player meets it, from the first scene with a
// save naming the current level (EnterFromFirstScene); events it posts between frames are seen
// by the pipeline's next run, as the canvas emitter's events are.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/GameInstall.h"
#include "client/components/BattleEvents.h"
#include "client/components/CharacterComponents.h"
#include "client/components/DamageComponents.h"
#include "client/components/DeathComponents.h"
#include "client/components/GameComponents.h"
#include "client/components/SlingshotComponents.h"
#include "client/config/LevelConfig.h"
#include "client/services/AdsService.h"
#include "client/services/GameService.h"
#include "client/services/LevelSaves.h"
#include "client/services/NetServicesInit.h"
#include "client/services/SaveService.h"
#include "client/view/CanvasView.h"
#include "client/view/GameStartup.h"
#include "engine/app/TestHarness.h"
#include "engine/core/InputScript.h"
#include "engine/ecs/Ecs.h"
#include "engine/ecs/ui/UiEvents.h"
#include "engine/render/Screen.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Objects.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/JsonLinesAnalyticsReporter.h"
#include "engine/sdk/SdkReset.h"
#include "engine/ui/UiModule.h"
#include "shared/SaveUtility.h"
#include "shared/Service.h"
#include "tests/client/support/GameProcess.h"
#include "tests/client/support/RecordingReporter.h"
#include "tests/shared/TempDataDir.h"

namespace gstest {

class LevelFixture : public TempDataDirTest {
public:
    static constexpr double kFrame = 0.02;
    static constexpr int kLevelCount = 18;

protected:
    void SetUp() override {
        TempDataDirTest::SetUp();
        ResetProcess();
    }
    void TearDown() override {
        harness.reset();
        engine::EngineModules::Clear();
        engine::sdk::SetAnalyticsReporter(nullptr);
        ResetProcess();
        TempDataDirTest::TearDown();
    }
    static void ResetProcess() { ResetGameProcess(); }

    // Installs the game and starts a harness of `fixedDt` seconds a frame (a running one stops
    // first). With `input`, the player's pointer: the window, 540 x 960, shows the 1080 x 1920
    // canvas at half size.
    engine::TestHarness& StartGame(std::optional<engine::InputScript> input = std::nullopt,
                                   double fixedDt = kFrame) {
        harness.reset();
        startup = nullptr;
        canvas = nullptr;
        if (input) engine::Screen::SetSize(540, 960);
        engine::sdk::SetAnalyticsReporter(&reporter);  // the SDK reset puts the shared one back
        Client::InstallGame();
        harness = std::make_unique<engine::TestHarness>(fixedDt);
        if (input) harness->SetInput(std::move(*input));
        return *harness;
    }
    // A pointer script in --input form; a parse error fails the test.
    static engine::InputScript Script(const std::string& text) {
        auto parsed = engine::InputScript::Parse(text, "test input");
        EXPECT_TRUE(parsed.script) << parsed.error;
        return parsed.script ? std::move(*parsed.script) : engine::InputScript{};
    }

    // Starts the game in `scene` and runs its first frame (the lobby's entry); `input` as for
    // StartGame, in --input form.
    void EnterScene(const std::string& scene = "levels/Level01", const std::string& input = "") {
        StartGame(input.empty() ? std::nullopt : std::optional(Script(input)));
        ASSERT_TRUE(harness->LoadScene(scene));
        harness->Step();
        ASSERT_FALSE(harness->log().Contains("GameStartup: the level pipeline cannot start"));
        ASSERT_TRUE(FindLevel());
    }

    // Writes a save whose current level is `index` (after `edit` changed whatever else the test
    // needs), starts from the first scene and returns once that level's lobby is up.
    void EnterFromFirstScene(int index, const std::function<void(Client::SaveService&)>& edit = {}) {
        {
            std::unique_ptr<Client::SaveService> stored = Client::SaveService::Load();
            stored->levelSaves->level = index;
            if (edit) edit(*stored);
            stored->Save();
        }
        ResetProcess();
        StartGame();
        ASSERT_TRUE(harness->LoadScene("Init"));
        const std::string scene = LevelScene(index);
        for (int frame = 0; frame < 600 && !LobbyUp(); ++frame) harness->Step();
        ASSERT_TRUE(LobbyUp()) << scene << " did not open from the first scene";
        ASSERT_EQ(SceneRequests(scene), 1);
        ASSERT_EQ(game().state, Client::Game::State::Lobby);
    }

    // Posts a pointer-down on "lobby.start" and runs the frames of the battle's entry.
    void StartBattle() {
        PostUi<engine::ecs::UiPointerDownEvent>("lobby.start");
        harness->Step(2);
        ASSERT_EQ(game().state, Client::Game::State::Game);
    }

    // Finds the loaded level's startup and canvas (again after a scene change): false while no
    // level with a world is up.
    bool FindLevel() {
        startup = engine::FindObjectOfType<Client::GameStartup>();
        canvas = engine::FindObjectOfType<Client::CanvasView>(true);
        return startup != nullptr && startup->world() != nullptr && canvas != nullptr;
    }

    static std::string LevelScene(int index) {
        char name[32];
        std::snprintf(name, sizeof name, "levels/Level%02d", index + 1);
        return name;
    }
    int SceneRequests(const std::string& scene) {
        return harness->log().Count("SceneManager.LoadScene(" + scene + ")");
    }

    engine::ecs::World& world() { return *startup->world(); }
    Client::GameService& service() { return *startup->gameService(); }
    Client::SaveService& save() { return *Vortell::Service<Client::SaveService>::Get(false); }
    Client::AdsService& ads() { return *Vortell::Service<Client::AdsService>::Get(false); }
    Client::Game& game() {
        auto& filter = world().GetFilter<engine::ecs::Filter<engine::ecs::Inc<Client::Game>>>();
        EXPECT_EQ(filter.Count(), 1);
        return world().Get<Client::Game>(filter.Entity(0));
    }
    template <class T>
    int Count() {
        return world().GetFilter<engine::ecs::Filter<engine::ecs::Inc<T>>>().Count();
    }
    template <class T>
    void Post() {
        world().Get<T>(world().NewEntity());
    }
    template <class Event>
    void PostUi(const std::string& widget) {
        world().Get<Event>(world().NewEntity()).widgetName = widget;
    }
    // The door's health; -1 once the door has fallen.
    int DoorHealth() {
        auto& doors =
            world().GetFilter<engine::ecs::Filter<engine::ecs::Inc<Client::Door, Client::Health>>>();
        return doors.Count() == 0 ? -1 : world().Get<Client::Health>(doors.Entity(0)).cur;
    }
    int SlingshotEntity() {
        auto& slingshots = world().GetFilter<engine::ecs::Filter<engine::ecs::Inc<Client::Slingshot>>>();
        return slingshots.Count() == 1 ? slingshots.Entity(0) : -1;
    }

    RecordingReporter reporter;
    std::unique_ptr<engine::TestHarness> harness;
    Client::GameStartup* startup = nullptr;
    Client::CanvasView* canvas = nullptr;

private:
    bool LobbyUp() {
        return FindLevel() && Count<Client::Game>() == 1 && game().state == Client::Game::State::Lobby;
    }
};

}  // namespace gstest
