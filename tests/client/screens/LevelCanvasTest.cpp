// The canvas of the real level scenes: every widget name the game compares is there, every screen
// the game drives is wired into CanvasView and starts as the lobby expects, and a player's clicks
// travel from the pointer through the emitter and the router to the settings screen and its link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/services/AdsService.h"
#include "client/services/NetServicesInit.h"
#include "client/services/SaveService.h"
#include "client/view/CanvasView.h"
#include "client/view/GameStartup.h"
#include "client/view/TextUrlLink.h"
#include "engine/app/TestHarness.h"
#include "engine/core/Url.h"
#include "engine/render/Screen.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/SdkReset.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/WidgetName.h"
#include "shared/SaveUtility.h"
#include "shared/Service.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

class LevelCanvasTest : public gstest::LevelFixture {
protected:
    void TearDown() override {
        harness.reset();
        engine::Url::SetOpener(nullptr);
        LevelFixture::TearDown();
    }
    void Load(const std::string& scene, const std::string& input = "") {
        StartGame(input.empty() ? std::nullopt : std::optional(Script(input)));
        ASSERT_TRUE(harness->LoadScene(scene));
        harness->Step(2);
        ASSERT_FALSE(harness->log().Contains("GameStartup: the level pipeline cannot start"));
    }
};

TEST_F(LevelCanvasTest, EveryLevelHasTheWidgetsAndScreensTheGameDrives) {
    const std::set<std::string> widgets = {"lobby.start",   "lobby.settings", "debug_window_open",
                                           "upgrade.units", "upgrade.hp",     "upgrade.damage",
                                           "win.next",      "fail.restart",   "gdrp.accept"};
    for (int level = 1; level <= 18; ++level) {
        char scene[32];
        std::snprintf(scene, sizeof scene, "levels/Level%02d", level);
        SCOPED_TRACE(scene);
        Load(scene);
        std::multiset<std::string> found;
        for (engine::WidgetName* w : engine::FindObjectsOfType<engine::WidgetName>(true))
            found.insert(w->widgetName);
        for (const std::string& name : widgets) EXPECT_EQ(found.count(name), 1u) << name;

        canvas = engine::FindObjectOfType<CanvasView>(true);
        ASSERT_NE(canvas, nullptr);
        ASSERT_TRUE(engine::FindObjectOfType<GameStartup>()->canvasView == canvas);
        ASSERT_TRUE(canvas->lobbyScreen && canvas->winScreen && canvas->failScreen && canvas->gdrpScreen &&
                    canvas->upgradePopup && canvas->slingshotQueuePopup && canvas->levelGroupPopup &&
                    canvas->gameHelpPopup && canvas->debugButton && canvas->slingshotBarImage);
        ASSERT_TRUE(canvas->gameScreen && canvas->gameScreen->progressBar &&
                    canvas->gameScreen->progressBar->barImage);
        ASSERT_TRUE(canvas->settingsScreen && canvas->settingsScreen->closeButton &&
                    canvas->settingsScreen->privacyLabelClickAction);
        EXPECT_EQ(canvas->winFx.size(), 2u);
        for (const auto& fx : canvas->winFx) EXPECT_TRUE(fx);
        ASSERT_EQ(canvas->levelLabels.size(), 1u);
        ASSERT_TRUE(canvas->levelLabels[0]);
        // The lobby rewrites the label from the save's level counter (a new save: the first level).
        EXPECT_EQ(canvas->levelLabels[0]->text,
                  CanvasView::LevelText(Vortell::Service<SaveService>::Get(false)->levelSaves->level));
        ASSERT_EQ(canvas->coinLabels.size(), 1u);
        ASSERT_TRUE(canvas->coinLabels[0]);
        // Canvas children draw in order: the coin counter the win coins fly to comes after the win
        // and fail screens, so their dim backdrop does not cover it.
        const auto drawOrder = [&](engine::Transform* t) {
            while (t->parent() != nullptr && t->parent() != &canvas->transform()) t = t->parent();
            return t->GetSiblingIndex();
        };
        const int counter = drawOrder(&canvas->coinLabels[0]->transform());
        EXPECT_GT(counter, drawOrder(&canvas->winScreen->transform()));
        EXPECT_GT(counter, drawOrder(&canvas->failScreen->transform()));

        EXPECT_TRUE(canvas->lobbyScreen->activeInHierarchy());
        for (engine::GameObject* hidden :
             {&canvas->winScreen->gameObject(), canvas->failScreen.get(), &canvas->gameScreen->gameObject(),
              canvas->gdrpScreen.get(), &canvas->settingsScreen->gameObject(), canvas->gameHelpPopup.get()})
            EXPECT_FALSE(hidden->activeSelf()) << hidden->name();
        TextUrlLink* link = engine::FindObjectOfType<TextUrlLink>(true);
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(engine::Url::IsAllowed(link->url)) << link->url;

        harness.reset();
        ResetProcess();
    }
}

// Window 540 x 960 shows the 1080 x 1920 canvas at half size; positions are window pixels, origin
// bottom-left: settings button (500, 835), privacy link (270, 400), close button (270, 275).
TEST_F(LevelCanvasTest, ClicksOpenTheSettingsFollowTheLinkAndClose) {
    std::vector<std::string> opened;
    engine::Url::SetOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Each tap comes after the screen it aims at has settled (0.3 s, 15 frames).
    Load("levels/Level01",
         "{\"frame\": 20, \"pointer\": \"down\", \"x\": 500, \"y\": 835}\n"
         "{\"frame\": 21, \"pointer\": \"up\", \"x\": 500, \"y\": 835}\n"
         "{\"frame\": 40, \"pointer\": \"down\", \"x\": 270, \"y\": 400}\n"
         "{\"frame\": 41, \"pointer\": \"up\", \"x\": 270, \"y\": 400}\n"
         "{\"frame\": 60, \"pointer\": \"down\", \"x\": 270, \"y\": 275}\n"
         "{\"frame\": 61, \"pointer\": \"up\", \"x\": 270, \"y\": 275}\n");
    canvas = engine::FindObjectOfType<CanvasView>(true);
    ASSERT_NE(canvas, nullptr);
    engine::GameObject& settings = canvas->settingsScreen->gameObject();
    harness->Step(23);  // to frame 24
    EXPECT_TRUE(settings.activeSelf());
    EXPECT_TRUE(opened.empty());
    harness->Step(20);  // to frame 44
    EXPECT_EQ(opened, std::vector<std::string>{engine::FindObjectOfType<TextUrlLink>(true)->url});
    harness->Step(20);  // to frame 64
    EXPECT_FALSE(settings.activeSelf());
    EXPECT_TRUE(canvas->lobbyScreen->activeInHierarchy());
}

}  // namespace
}  // namespace Client
