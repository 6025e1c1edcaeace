// The advert overlay: a shown advert covers the screen, its countdown holds the close button of an
// interstitial, and pressing Close ends the advert with the hidden callback.
#include <gtest/gtest.h>

#include "engine/app/TestHarness.h"
#include "engine/render/Screen.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/SdkReset.h"
#include "engine/sdk/gui/SdkOverlay.h"
#include "engine/sdk/runtime/SdkModule.h"
#include "engine/ui/UiModule.h"

namespace engine::sdk {
namespace {

class SdkOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllSdks();
        AdsSimulationSettings settings;
        settings.initDelaySeconds = 0.0;
        settings.loadTimeSeconds = 0.0;
        settings.showTimeSeconds = 1.0;
        settings.closeByPlayer = true;  // as in a window: the player closes the advert
        sdk().settings() = settings;
        Screen::SetSize(540, 960);
        EngineModules::Register(std::make_unique<UiModule>());
        harness = std::make_unique<TestHarness>(0.02);
        harness->AddModule(std::make_unique<SdkModule>());
        GameObject::Create("Services")->AddComponent<SdkOverlay>();
        sdk().InitializeSdk();
        sdk().interstitial.onAdHidden.Add([this](const std::string&, const AdInfo&) { ++hidden; });
        harness->Step(2);
        sdk().LoadInterstitial("unit");
        harness->Step(2);
        ASSERT_TRUE(sdk().IsInterstitialReady("unit"));
    }
    void TearDown() override {
        harness.reset();
        ResetAllSdks();
        sdk().settings() = AdsSimulationSettings{};
    }
    static AdsMediationSdk& sdk() { return AdsMediationSdk::Instance(); }

    // The Close button sits in the lower half of the screen, centred; input y counts from the bottom.
    void PressClose(long frame) {
        const std::string line = R"({"frame": F, "pointer": "move", "x": 270, "y": 263}
{"frame": G, "pointer": "down", "x": 270, "y": 263}
{"frame": H, "pointer": "up", "x": 270, "y": 263})";
        std::string text = line;
        text.replace(text.find('F'), 1, std::to_string(frame));
        text.replace(text.find('G'), 1, std::to_string(frame + 1));
        text.replace(text.find('H'), 1, std::to_string(frame + 2));
        ASSERT_TRUE(harness->SetInputText(text));
    }

    std::unique_ptr<TestHarness> harness;
    int hidden = 0;
};

TEST_F(SdkOverlayTest, CloseIsRefusedDuringTheCountdownAndEndsTheAdvertAfterIt) {
    sdk().ShowInterstitial("unit");
    harness->Step(2);
    ASSERT_TRUE(sdk().showingAdvert().has_value());

    PressClose(harness->frame() + 1);
    harness->Step(5);
    EXPECT_TRUE(sdk().showingAdvert().has_value()) << "the countdown still runs";

    harness->StepSeconds(1.2);
    ASSERT_TRUE(sdk().showingAdvert().has_value()) << "in a window the advert waits for the player";
    PressClose(harness->frame() + 1);
    harness->Step(6);
    EXPECT_FALSE(sdk().showingAdvert().has_value());
    EXPECT_EQ(hidden, 1);
}

}  // namespace
}  // namespace engine::sdk
