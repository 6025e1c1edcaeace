// The consent screen over a running advertising SDK: when it opens by itself, how one accept
// closes every opening, and that the acceptance is remembered and forwarded.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/components/ConsentComponents.h"
#include "client/components/UiComponents.h"
#include "client/services/AdsService.h"
#include "client/services/NetServiceSaves.h"
#include "client/systems/GdrpSystem.h"
#include "client/view/CanvasView.h"
#include "engine/core/Time.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

using engine::GameObject;
using engine::sdk::ConsentDialogState;
using Sdk = engine::sdk::AdsMediationSdk;

// Plays the consent flow one pipeline run at a time and counts this log line to learn how often
// consent reached the SDK. Start sets what the SDK will report, creates the advert service and
// builds the pipeline, so it has to come before the first Frame. Frame then posts commands and
// clicks and runs the systems once. The outcome is read from the screen object, the GdrpScreen
// entities, the save and the log, which are kept apart because several openings can share one
// screen.
constexpr std::string_view kConsentForwarded = "AdsMediationSdk: user consent set to true";

// A lobby canvas with a hidden consent screen, an AdsService over the simulated SDK (which reports
// after half a second of real time), and a pipeline of GdrpSystem with the click removal after it.
class GdrpSystemTest : public gstest::LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        StartGame(std::nullopt, 0.25);
        ASSERT_TRUE(harness->LoadScene("tests/Empty"));

        GameObject* root = GameObject::Create("Canvas");
        canvas = root->AddComponent<CanvasView>();
        GameObject* screenObject = GameObject::Create("GdrpScreen");
        screenObject->transform().SetParent(&root->transform());
        screenObject->SetActive(false);
        canvas->gdrpScreen = screenObject;
    }
    void TearDown() override {
        systems.reset();
        LevelFixture::TearDown();
    }

    // Starts the advert service with the SDK reporting `state`, waits until it has initialised
    // (unless told not to) and builds the pipeline.
    void Start(ConsentDialogState state, bool waitForSdk = true) {
        // Set before the service exists, so the SDK already has its answer when it starts up.
        Sdk::Instance().settings().consentDialogState = state;
        GameObject* services = GameObject::Create("NetServices");
        ads = services->AddComponent<AdsService>();
        auto root = std::make_shared<Config>();
        root->adsConfig.adsService.sdkKey = "sdk-key";
        root->adsConfig.adsService.android = {"inter-key", "rewarded-key"};
        // The reference wraps the object built above, and it is assigned before the step so that
        // the service finds its config in its first frame.
        ads->config = engine::AssetRef<Config>("test/Config.json", root);
        harness->Step();
        if (waitForSdk) WaitForSdk();

        systems = std::make_unique<engine::ecs::Systems>(world);
        // Clicks are removed after GdrpSystem has seen them, so each lives for exactly one run,
        // whether or not anything reacted to it.
        systems->Add<GdrpSystem>().OneFrame<engine::ecs::UiClickEvent>().Inject(*canvas).Inject(saves).Inject(
            *ads);
        systems->Init();
    }
    void WaitForSdk() {
        while (!Sdk::Instance().IsInitialized()) harness->Step();
    }

    // One pipeline run in which the given commands were posted and widgets clicked.
    template <class... Cmds>
    void Frame(const std::vector<std::string>& clicks = {}) {
        (world.Get<Cmds>(world.NewEntity()), ...);
        // Every command type gets an entity of its own, and so does every click. Frame<A, B>()
        // therefore posts two commands for the same run, and Frame() posts none.
        for (const std::string& name : clicks)
            world.Get<engine::ecs::UiClickEvent>(world.NewEntity()).widgetName = name;
        systems->Run();
    }
    bool ScreenShown() const { return canvas->gdrpScreen->activeSelf(); }
    // Counts openings, not visible screens: two commands in one run give 2 here while the one
    // screen object is simply active.
    int OpenScreens() { return world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<GdrpScreen>>>().Count(); }
    int PendingCommands() {
        return world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<GdrpCheckShowCmd>>>().Count() +
               world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<GdrpScreenShowCmd>>>().Count();
    }
    // Counts over the whole life of the harness, so the expected numbers are totals for the test
    // and not for the last frame.
    int ConsentsForwarded() { return harness->log().Count(kConsentForwarded); }

    engine::ecs::World world;
    std::unique_ptr<engine::ecs::Systems> systems;
    AdsService* ads = nullptr;
    NetServiceSaves saves;
};

struct CheckCase {
    ConsentDialogState reported;
    bool accepted;  // isGdrpFirstShow in the save
    bool shown;
};

class GdrpCheckTest : public GdrpSystemTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(GdrpCheckTest, LobbyCheckOpensTheScreenOnlyWhereConsentAppliesAndWasNotGiven) {
    const CheckCase c = GetParam();
    saves.isGdrpFirstShow = c.accepted;
    Start(c.reported);
    Frame<GdrpCheckShowCmd>();
    EXPECT_EQ(ScreenShown(), c.shown);
    EXPECT_EQ(OpenScreens(), c.shown ? 1 : 0);
    EXPECT_EQ(PendingCommands(), 0) << "every command is served in the frame it was posted";
}

// Only the first case opens the screen. An unknown answer is treated like one where consent does
// not apply, and an earlier acceptance wins even where it does.
INSTANTIATE_TEST_SUITE_P(Cases, GdrpCheckTest,
                         ::testing::Values(CheckCase{ConsentDialogState::Applies, false, true},
                                           CheckCase{ConsentDialogState::Applies, true, false},
                                           CheckCase{ConsentDialogState::DoesNotApply, false, false},
                                           CheckCase{ConsentDialogState::Unknown, false, false}));

TEST_F(GdrpSystemTest, AcceptClosesTheScreenForGoodAndForwardsConsentOnce) {
    Start(ConsentDialogState::Applies, /*waitForSdk=*/false);
    // This command is used up although nothing opens, so the check has to be posted again once the
    // SDK has reported.
    Frame<GdrpCheckShowCmd>();
    EXPECT_FALSE(ScreenShown()) << "the SDK has not reported yet: this lobby shows nothing";
    WaitForSdk();
    ASSERT_TRUE(ads->needShowGdrp());
    Frame<GdrpCheckShowCmd>();
    ASSERT_TRUE(ScreenShown());

    // Near misses: a trailing space, another button and a capital letter. The widget name must
    // match exactly.
    Frame({"gdrp.accept ", "lobby.start", "Gdrp.accept"});
    EXPECT_TRUE(ScreenShown()) << "only the accept button closes it";
    EXPECT_FALSE(saves.isGdrpFirstShow);
    EXPECT_EQ(ConsentsForwarded(), 0);

    Frame({"gdrp.accept"});
    EXPECT_FALSE(ScreenShown());
    EXPECT_EQ(OpenScreens(), 0);
    EXPECT_TRUE(saves.isGdrpFirstShow);
    // The optional tells an SDK that was never given an answer from one that was told no.
    EXPECT_EQ(Sdk::Instance().hasUserConsent(), std::optional<bool>(true));
    EXPECT_EQ(ConsentsForwarded(), 1);

    // The SDK still reports that consent applies, so only the saved flag keeps the screen closed.
    Frame<GdrpCheckShowCmd>();  // the next level's lobby
    EXPECT_FALSE(ScreenShown());
    // A later start reads the flag back from the written save.
    const auto reloaded = NetServiceSaves::FromNrbf(saves.ToNrbf());
    ASSERT_NE(reloaded, nullptr);
    // The pipeline works on this very object, so the reloaded save is copied into it instead of
    // being injected anew.
    saves = *reloaded;
    Frame<GdrpCheckShowCmd>();
    EXPECT_FALSE(ScreenShown());
    EXPECT_EQ(ConsentsForwarded(), 1) << "consent is forwarded only when accepted";
}

TEST_F(GdrpSystemTest, PrivacyLabelOpensTheScreenEvenWhereNoDialogApplies) {
    Start(ConsentDialogState::DoesNotApply);
    // This command opens the screen without asking the SDK's state, unlike GdrpCheckShowCmd, which
    // shows nothing for the same answer.
    Frame<GdrpScreenShowCmd>();
    ASSERT_TRUE(ScreenShown());
    Frame({"gdrp.accept"});
    EXPECT_FALSE(ScreenShown());
    EXPECT_TRUE(saves.isGdrpFirstShow);
    EXPECT_EQ(ConsentsForwarded(), 1);
}

TEST_F(GdrpSystemTest, TwoOpeningsCloseWithOneAcceptAndForwardConsentTwice) {
    Start(ConsentDialogState::Applies);
    Frame<GdrpCheckShowCmd, GdrpScreenShowCmd>();  // the lobby check and the privacy label together
    EXPECT_EQ(OpenScreens(), 2);
    Frame({"gdrp.accept"});
    EXPECT_FALSE(ScreenShown());
    EXPECT_EQ(OpenScreens(), 0);
    // One click closes every opening, but consent is forwarded once for each of them, hence 2.
    EXPECT_EQ(ConsentsForwarded(), 2);
}

TEST_F(GdrpSystemTest, AcceptWithoutAnOpenScreenDoesNothing) {
    Start(ConsentDialogState::Applies);
    Frame({"gdrp.accept"});
    EXPECT_FALSE(saves.isGdrpFirstShow);
    EXPECT_EQ(ConsentsForwarded(), 0);
    // ... and is not remembered for a screen opened later.
    Frame<GdrpCheckShowCmd>();
    // An extra run with nothing posted gives a click that had survived the chance to close the
    // screen.
    Frame();
    EXPECT_TRUE(ScreenShown());
    EXPECT_EQ(OpenScreens(), 1);
}

}  // namespace
}  // namespace Client
