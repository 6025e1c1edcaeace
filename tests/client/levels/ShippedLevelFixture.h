// The shipped game as a player meets it: the save says which level is current, the first scene
// starts the services and requests that level, and the test drives the real level pipeline from
// its lobby on (headless, 0.02 s per frame, with animation, physics and navigation).
#pragma once

#include <functional>
#include <string>

#include "client/components/DamageComponents.h"
#include "client/components/DeathComponents.h"
#include "client/components/SlingshotComponents.h"
#include "client/config/LevelConfig.h"
#include "client/services/GameService.h"
#include "client/services/SaveService.h"
#include "engine/anim/AnimationModule.h"
#include "engine/scene/Objects.h"
#include "tests/client/game_flow/GameFlowFixture.h"

namespace Client::testing {

class ShippedLevelFixture : public GameFlowFixture {
public:
    static constexpr int kLevelCount = 18;

protected:
    void SetUp() override {
        GameFlowFixture::SetUp();
        engine::RegisterAnimationModule();
    }

    static std::string LevelScene(int index) {
        char name[32];
        std::snprintf(name, sizeof name, "levels/Level%02d", index + 1);
        return name;
    }

    // Writes a save whose current level is `index` (after `edit` changed whatever else the test
    // needs), starts from the first scene and returns once that level's lobby is up.
    void EnterFromFirstScene(int index, const std::function<void(SaveService&)>& edit = {}) {
        {
            std::unique_ptr<SaveService> stored = SaveService::Load();
            stored->levelSaves->level = index;
            if (edit) edit(*stored);
            stored->Save();
        }
        ResetProcess();
        engine::sdk::SetAnalyticsReporter(&reporter);
        harness = std::make_unique<engine::TestHarness>(kFrame);
        engine::sdk::RegisterSdkComponents();
        RegisterAdsTypes();
        harness->AddModule(std::make_unique<engine::sdk::SdkModule>());
        ASSERT_TRUE(harness->LoadScene("Init"));
        const std::string scene = LevelScene(index);
        for (int frame = 0; frame < 600 && !LevelUp(); ++frame) harness->Step();
        ASSERT_TRUE(LevelUp()) << scene << " did not open from the first scene";
        ASSERT_EQ(SceneRequests(scene), 1);
        ASSERT_EQ(game().state, Game::State::Lobby);
    }

    GameService& service() { return *startup->gameService(); }

    // The door's health; -1 once the door has fallen.
    int DoorHealth() {
        auto& doors = world().GetFilter<engine::ecs::Filter<engine::ecs::Inc<Door, Health>>>();
        return doors.Count() == 0 ? -1 : world().Get<Health>(doors.Entity(0)).cur;
    }

    int SlingshotEntity() {
        auto& slingshots = world().GetFilter<engine::ecs::Filter<engine::ecs::Inc<Slingshot>>>();
        return slingshots.Count() == 1 ? slingshots.Entity(0) : -1;
    }

private:
    bool LevelUp() {
        startup = engine::FindObjectOfType<GameStartup>();
        canvas = engine::FindObjectOfType<CanvasView>(true);
        return startup != nullptr && startup->world() != nullptr && canvas != nullptr &&
               world().GetFilter<engine::ecs::Filter<engine::ecs::Inc<Game>>>().Count() == 1 &&
               game().state == Game::State::Lobby;
    }
};

}  // namespace Client::testing
