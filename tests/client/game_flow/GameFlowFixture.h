// A real level scene run headless at 0.02 s per frame with the full level pipeline, a recorder in
// place of the analytics reporter, and helpers to post UI and battle events between frames (the
// pipeline sees them in its next run, as it sees the canvas emitter's events).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/components/BattleEvents.h"
#include "client/components/GameComponents.h"
#include "client/services/AdsService.h"
#include "client/services/NetServicesInit.h"
#include "client/services/SaveService.h"
#include "client/services/ads/RegisterAdsTypes.h"
#include "client/view/CanvasView.h"
#include "client/view/GameStartup.h"
#include "engine/app/TestHarness.h"
#include "engine/ecs/Ecs.h"
#include "engine/render/Screen.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/JsonLinesAnalyticsReporter.h"
#include "engine/sdk/SdkReset.h"
#include "engine/sdk/runtime/SdkModule.h"
#include "engine/ui/UiModule.h"
#include "shared/SaveUtility.h"
#include "shared/Service.h"
#include "tests/client/support/GameProcess.h"
#include "tests/shared/TempDataDir.h"

namespace Client::testing {

struct RecordedEvent {
    std::string name;
    engine::sdk::AnalyticsParams params;
};

class RecordingReporter final : public engine::sdk::IAnalyticsReporter {
public:
    void ReportEvent(std::string_view name, const engine::sdk::AnalyticsParams& params) override {
        events.push_back({std::string(name), params});
    }
    std::vector<RecordedEvent> Named(std::string_view name) const {
        std::vector<RecordedEvent> out;
        for (const auto& e : events)
            if (e.name == name) out.push_back(e);
        return out;
    }
    std::vector<RecordedEvent> events;
};

class GameFlowFixture : public gstest::TempDataDirTest {
protected:
    static constexpr double kFrame = 0.02;

    void SetUp() override {
        TempDataDirTest::SetUp();
        ResetProcess();
    }
    void TearDown() override {
        harness.reset();
        if (engine::EngineModules::Find("ui") != nullptr) engine::EngineModules::Unregister("ui");
        engine::sdk::SetAnalyticsReporter(nullptr);
        ResetProcess();
        TempDataDirTest::TearDown();
    }
    static void ResetProcess() { gstest::ResetGameProcess(); }

    // Loads the level and runs its first frame (the lobby's entry). With `input`, the canvas
    // routes the scripted pointer (window 540 x 960 shows the 1080 x 1920 canvas at half size).
    void Load(const std::string& scene = "levels/Level01", const std::string& input = "") {
        if (!input.empty()) {
            engine::Screen::SetSize(540, 960);
            if (engine::EngineModules::Find("ui") == nullptr)
                engine::EngineModules::Register(std::make_unique<engine::UiModule>());
        }
        engine::sdk::SetAnalyticsReporter(&reporter);  // the SDK reset puts the shared one back
        harness = std::make_unique<engine::TestHarness>(kFrame);
        engine::sdk::RegisterSdkComponents();
        RegisterAdsTypes();
        harness->AddModule(std::make_unique<engine::sdk::SdkModule>());
        if (!input.empty()) {
            ASSERT_TRUE(harness->SetInputText(input));
        }
        ASSERT_TRUE(harness->LoadScene(scene));
        harness->Step();
        ASSERT_FALSE(harness->log().Contains("GameStartup: the level pipeline cannot start"));
        startup = engine::FindObjectOfType<GameStartup>();
        canvas = engine::FindObjectOfType<CanvasView>(true);
        ASSERT_TRUE(startup != nullptr && startup->world() != nullptr && canvas != nullptr);
    }

    engine::ecs::World& world() { return *startup->world(); }
    SaveService& save() { return *Vortell::Service<SaveService>::Get(false); }
    AdsService& ads() { return *Vortell::Service<AdsService>::Get(false); }
    Game& game() {
        auto& filter = world().GetFilter<engine::ecs::Filter<engine::ecs::Inc<Game>>>();
        EXPECT_EQ(filter.Count(), 1);
        return world().Get<Game>(filter.Entity(0));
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
    // Posts a pointer-down on "lobby.start" and runs the frames of the battle's entry.
    void StartBattle() {
        PostUi<engine::ecs::UiPointerDownEvent>("lobby.start");
        harness->Step(2);
        ASSERT_EQ(game().state, Game::State::Game);
    }
    int SceneRequests(const std::string& scene) {
        return harness->log().Count("SceneManager.LoadScene(" + scene + ")");
    }

    RecordingReporter reporter;
    std::unique_ptr<engine::TestHarness> harness;
    GameStartup* startup = nullptr;
    CanvasView* canvas = nullptr;
};

}  // namespace Client::testing
