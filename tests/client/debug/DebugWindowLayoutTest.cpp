// The debug window on a phone-sized screen: a layout that is the same in every pass and fits
// 540x960, taps that reach the intended control and never the game below, and the advert
// debugger reached from the window.
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "client/GameInstall.h"
#include "client/config/SceneData.h"
#include "client/debug/GameDebugWindow.h"
#include "client/services/AdsService.h"
#include "client/services/AdsServiceDebugButton.h"
#include "client/services/SaveService.h"
#include "engine/app/TestHarness.h"
#include "engine/core/Input.h"
#include "engine/render/Screen.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiModule.h"
#include "shared/Service.h"

namespace Client {
namespace {

using engine::GameObject;
using engine::Input;

constexpr int kWidth = 540, kHeight = 960;

// Reads the pointer as the slingshot controls do, and counts what it sees.
class PointerProbe final : public engine::Behaviour {
public:
    void Update() override {
        downs += Input::GetMouseButtonDown(0);
        ups += Input::GetMouseButtonUp(0);
        heldFrames += Input::GetMouseButton(0);
        // Moving without a press is hovering; what matters is movement seen during a press.
        if (Input::RawMouseButton(0))
            moved = moved || Input::GetAxis("Mouse X") != 0 || Input::GetAxis("Mouse Y") != 0;
    }
    int downs = 0, ups = 0, heldFrames = 0;
    bool moved = false;  // the pointer moved during a press, as the game reads it
};

class DebugWindowLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(kWidth, kHeight);
        InstallGame();
        harness = std::make_unique<engine::TestHarness>(0.02);
        ASSERT_TRUE(harness->LoadScene("tests/Empty"));
        save = std::make_shared<SaveService>();
        save->FillDefaults();
        Vortell::Service<SaveService>::Set(save);
        // The advert service on an inactive object, so the "Ads skip" row is drawn without an SDK.
        GameObject* services = GameObject::Create("Services");
        services->SetActive(false);
        ads = services->AddComponent<AdsService>();
        Vortell::Service<AdsService>::Set(std::shared_ptr<AdsService>(std::shared_ptr<void>(), ads));

        GameObject* root = GameObject::Create("Canvas");
        canvas = root->AddComponent<engine::Canvas>();
        sceneData = root->AddComponent<SceneData>();
        probe = GameObject::Create("Slingshot")->AddComponent<PointerProbe>();
        window = GameObject::Create("DebugWindow")->AddComponent<GameDebugWindow>();
        window->Init(&sceneData->cameraConfig, nullptr, canvas, sceneData);
        harness->Step(3);
    }
    void TearDown() override {
        Vortell::Service<SaveService>::Reset();
        Vortell::Service<AdsService>::Reset();
        engine::sdk::AdsMediationSdk::Instance().CloseMediationDebugger();
        harness.reset();
    }

    // The centre of a control of the last pass, in input pixels (origin bottom-left).
    engine::Vector2 Centre(const std::string& name) {
        const auto* c = window->window().Find(name);
        EXPECT_NE(c, nullptr) << name;
        if (c == nullptr) return {0, 0};
        return {(c->minX + c->maxX) / 2, kHeight - (c->minY + c->maxY) / 2};
    }
    // Presses at `at`, holds for `holdFrames` (moving a little, as a finger does) and releases.
    void Tap(engine::Vector2 at, int holdFrames) {
        std::string script;
        auto line = [&](int offset, const char* kind, engine::Vector2 p) {
            script += "{\"frame\": " + std::to_string(harness->frame() + offset) + ", \"pointer\": \"" +
                      kind + "\", \"x\": " + std::to_string(p.x) + ", \"y\": " + std::to_string(p.y) + "}\n";
        };
        line(1, "move", at);
        line(2, "down", at);
        for (int i = 1; i < holdFrames; ++i) line(2 + i, "move", at + engine::Vector2(i % 2, 0));
        line(2 + holdFrames, "up", at);
        ASSERT_TRUE(harness->SetInputText(script));
        harness->Step(holdFrames + 4);
    }

    std::unique_ptr<engine::TestHarness> harness;
    std::shared_ptr<SaveService> save;
    AdsService* ads = nullptr;
    engine::Canvas* canvas = nullptr;
    SceneData* sceneData = nullptr;
    PointerProbe* probe = nullptr;
    GameDebugWindow* window = nullptr;
};

TEST_F(DebugWindowLayoutTest, LayoutIsTheSameEveryPassAndFitsThePhoneScreen) {
    const auto first = window->window().lastPass();
    const float scale = window->window().fontScale();
    ASSERT_GT(first.size(), 10u);
    for (const char* name :
         {"Camera.sensitivity", "Door.Health (Only Lobby)", "PlayerLevel (Need reload level)", "Ads skip",
          "Ui Active", "Load Level", "Add Money", "Close", "Inspector", "Ads Debugger"})
        EXPECT_NE(window->window().Find(name), nullptr) << name;
    for (int pass = 0; pass < 6; ++pass) {
        harness->Step();
        EXPECT_EQ(window->window().fontScale(), scale) << "pass " << pass;
        const auto& now = window->window().lastPass();
        ASSERT_EQ(now.size(), first.size());
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(now[i].minX, first[i].minX) << now[i].name << " moved in pass " << pass;
            EXPECT_EQ(now[i].minY, first[i].minY) << now[i].name << " moved in pass " << pass;
        }
    }
    for (const auto& c : first) {
        EXPECT_GE(c.minX, 0) << c.name;
        EXPECT_LE(c.maxX, kWidth) << c.name << " runs off the right edge";
        EXPECT_LE(c.maxY, kHeight) << c.name << " runs off the bottom";
    }
    // Each field sits beside its name when there is room, under it otherwise; never off screen.
    const auto* level = window->window().Find("PlayerLevel (Need reload level)");
    ASSERT_NE(level, nullptr);
    EXPECT_LE(level->maxX, kWidth);
}

// The window scales with the screen's shorter side as far as the longer one has room: 30 px text on
// the 540 x 960 phone, twice that on a 1080 x 2400 one, and every control on screen at each shape.
TEST_F(DebugWindowLayoutTest, TextAndControlsScaleWithTheScreensShorterSide) {
    const auto* close = window->window().Find("Close");
    ASSERT_NE(close, nullptr);
    const float referenceHeight = close->maxY - close->minY;
    EXPECT_FLOAT_EQ(window->window().fontPixels(), 30.0f);
    struct Shape {
        int width, height;
        float scale;
    };
    for (const Shape& s : {Shape{1080, 2400, 2.0f}, Shape{1280, 720, 0.75f}, Shape{390, 844, 390.0f / 540},
                           Shape{768, 1024, 1024.0f / 960}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        engine::Screen::SetSize(s.width, s.height);
        harness->Step(3);
        EXPECT_NEAR(window->window().fontPixels(), 30.0f * s.scale, 1e-3f);
        const auto* button = window->window().Find("Close");
        ASSERT_NE(button, nullptr);
        EXPECT_NEAR((button->maxY - button->minY) / referenceHeight, s.scale, 0.1f * s.scale);
        for (const auto& c : window->window().lastPass()) {
            EXPECT_GE(c.minX, 0) << c.name;
            EXPECT_LE(c.maxX, s.width) << c.name << " runs off the right edge";
            EXPECT_LE(c.maxY, s.height) << c.name << " runs off the bottom";
        }
    }
    engine::Screen::SetSize(kWidth, kHeight);
}

TEST_F(DebugWindowLayoutTest, TapsToggleTheIntendedControlAndNeverReachTheGame) {
    ASSERT_TRUE(window->canvasActive());
    bool expectUi = true;
    bool expectSkip = false;
    for (int tap = 0; tap < 6; ++tap) {
        const bool onUi = tap % 2 == 0;
        Tap(Centre(onUi ? "Ui Active" : "Ads skip"), 1 + tap);
        (onUi ? expectUi : expectSkip) = !(onUi ? expectUi : expectSkip);
        EXPECT_EQ(window->canvasActive(), expectUi) << "tap " << tap;
        EXPECT_EQ(ads->skipAd, expectSkip) << "tap " << tap;
    }
    EXPECT_EQ(probe->downs, 0) << "a tap on the window reached the game";
    EXPECT_EQ(probe->ups, 0);
    EXPECT_EQ(probe->heldFrames, 0);
    EXPECT_FALSE(probe->moved);

    // Once the window is closed, the same tap is the game's again.
    window->Close();
    harness->Step(3);
    Tap({kWidth / 2.0f, kHeight / 2.0f}, 3);
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->ups, 1);
    EXPECT_EQ(probe->heldFrames, 3);
    EXPECT_TRUE(probe->moved);
}

TEST_F(DebugWindowLayoutTest, AdsDebuggerButtonOpensTheMediationDebuggerOnTheFifthPress) {
    auto* hidden = GameObject::Create("AdsDebugButton")->AddComponent<AdsServiceDebugButton>();
    engine::sdk::AdsMediationSdk& sdk = engine::sdk::AdsMediationSdk::Instance();
    ASSERT_FALSE(sdk.isMediationDebuggerOpen());
    for (int press = 1; press <= 5; ++press) {
        Tap(Centre("Ads Debugger"), 1);
        EXPECT_EQ(sdk.isMediationDebuggerOpen(), press == 5) << "press " << press;
    }
    EXPECT_EQ(hidden->pressCount, 0);
}

// Every shipped level carries the hidden button the window presses.
TEST(DebugWindowContent, EveryLevelSceneHasTheAdsDebugButton) {
    std::function<int(const nlohmann::json&)> count = [&](const nlohmann::json& o) {
        int n = 0;
        for (const auto& c : o.value("components", nlohmann::json::array()))
            n += c.value("type", "") == "AdsServiceDebugButton";
        for (const auto& child : o.value("children", nlohmann::json::array())) n += count(child);
        return n;
    };
    for (int level = 1; level <= 18; ++level) {
        char path[64];
        std::snprintf(path, sizeof path, "scenes/levels/Level%02d.json", level);
        int found = 0;
        const nlohmann::json scene = engine::Assets::ReadJson(path);
        for (const auto& o : scene["objects"]) found += count(o);
        EXPECT_EQ(found, 1) << path;
    }
}

}  // namespace
}  // namespace Client
