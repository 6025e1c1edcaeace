// The screens' behaviours in a small hand-built canvas: the click router and the settings screen,
// the link label, the first-shot hint and the fill bar.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "client/components/GameComponents.h"
#include "client/components/SlingshotComponents.h"
#include "client/components/UiComponents.h"
#include "client/config/SceneData.h"
#include "client/systems/UiClickRouterSystem.h"
#include "client/systems/UiGameHelperSystem.h"
#include "client/view/CanvasView.h"
#include "client/view/ProgressBar.h"
#include "client/view/SettingsScreenBehaviour.h"
#include "client/view/TextUrlLink.h"
#include "engine/app/TestHarness.h"
#include "engine/core/Time.h"
#include "engine/core/Url.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/PointerEventData.h"

namespace Client {
namespace {

using engine::GameObject;
using engine::ecs::UiClickEvent;

// The child is parented before the component is added, so the component joins an object that
// already has its place in the hierarchy. T must be given explicitly, as no argument lets it be
// deduced.
template <class T>
T* AddChild(GameObject& parent, const char* name) {
    GameObject* child = GameObject::Create(name);
    child->transform().SetParent(&parent.transform());
    return child->AddComponent<T>();
}

// A canvas with a settings screen (close button and privacy label) and a router pipeline over it.
class RouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.LoadScene("tests/Empty"));
        GameObject* root = GameObject::Create("Canvas");
        canvas = root->AddComponent<CanvasView>();
        sceneData = root->AddComponent<SceneData>();
        SettingsScreen* settings = AddChild<SettingsScreen>(*root, "SettingsScreen");
        settings->closeButton = AddChild<engine::Button>(settings->gameObject(), "Close");
        settings->privacyLabelClickAction = AddChild<UiClickAction>(settings->gameObject(), "Privacy");
        // Each test starts from a closed screen, so an active screen later can only come from a
        // click that went through the router.
        settings->gameObject().SetActive(false);
        canvas->settingsScreen = settings;

        // Clicks are registered as one-frame events, so a click counts in a single run. If the
        // first click of the reopening test survived its frame, the second Frame would handle two
        // and the count would be 3, not 2.
        systems.Add<UiClickRouterSystem>().OneFrame<UiClickEvent>().Inject(*canvas).Inject(*sceneData);
        systems.Init();
    }
    // The factory is static and outlives the fixture, while a test's lambda captures that test's
    // locals by reference. Clearing it here keeps the next test from calling into a finished one.
    void TearDown() override { UiClickRouterSystem::SetDebugWindowFactory(nullptr); }

    // One frame in which the given widgets were clicked; the engine frame after it starts the
    // behaviours the run created.
    void Frame(const std::vector<std::string>& clicks = {}) {
        // Each click is an entity of its own, so the same name given twice makes two clicks in one
        // run. They must exist before Run for the router to see them.
        for (const std::string& name : clicks) world.Get<UiClickEvent>(world.NewEntity()).widgetName = name;
        systems.Run();
        harness.Step();
    }
    GameObject& screen() const { return canvas->settingsScreen->gameObject(); }
    // An opening is counted by the behaviour it creates, not by the screen's active flag, which
    // cannot tell one opening from two.
    size_t Openings() const { return engine::FindObjectsOfType<SettingsScreenBehaviour>().size(); }
    // Consent commands are not registered as one-frame here, so they add up over a test instead of
    // vanishing after a run.
    int ConsentRequests() {
        return world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<GdrpScreenShowCmd>>>().Count();
    }

    engine::TestHarness harness{0.02};
    engine::ecs::World world;
    // Systems refers to the world, so the world is declared first: it is built earlier and
    // destroyed later.
    engine::ecs::Systems systems{world};
    CanvasView* canvas = nullptr;
    SceneData* sceneData = nullptr;
};

TEST_F(RouterTest, SettingsOpensOnEveryClickAndOneCloseClickClosesAllOpenings) {
    Frame({"lobby.settings"});
    EXPECT_TRUE(screen().activeSelf());
    EXPECT_EQ(Openings(), 1u);
    Frame({"lobby.settings"});
    EXPECT_EQ(Openings(), 2u);

    // A single Invoke reaches the listeners of both openings. The button is invoked directly
    // because closing does not go through the router's click events.
    canvas->settingsScreen->closeButton->onClick.Invoke();
    Frame();
    EXPECT_FALSE(screen().activeSelf());
    EXPECT_EQ(Openings(), 0u);
    EXPECT_EQ(canvas->settingsScreen->closeButton->onClick.listenerCount(), 0);  // listeners left with them
    EXPECT_EQ(canvas->settingsScreen->privacyLabelClickAction->onAction.listenerCount(), 0);

    Frame({"lobby.settings"});  // and it opens again
    EXPECT_TRUE(screen().activeSelf());
}

TEST_F(RouterTest, ClicksOnOtherWidgetsDoNothing) {
    // Near misses of the accepted names: a capital letter, a trailing space, a bare prefix, an
    // empty name and debug_window without its _open ending. The router has to match the whole
    // string exactly.
    Frame({"Lobby.settings", "lobby.settings ", "lobby", "", "win.next", "gdrp.accept", "debug_window"});
    EXPECT_FALSE(screen().activeSelf());
    EXPECT_EQ(Openings(), 0u);
    EXPECT_EQ(ConsentRequests(), 0);
}

TEST_F(RouterTest, PrivacyLabelAsksForTheConsentScreenOncePerOpening) {
    canvas->settingsScreen->privacyLabelClickAction->onAction.Invoke();  // closed: nobody listens
    EXPECT_EQ(ConsentRequests(), 0);
    // Two clicks in one frame make two openings, and the step inside Frame starts both before the
    // label is invoked. One Invoke then reaches two listeners, hence 2 requests.
    Frame({"lobby.settings", "lobby.settings"});
    canvas->settingsScreen->privacyLabelClickAction->onAction.Invoke();
    EXPECT_EQ(ConsentRequests(), 2);
}

TEST_F(RouterTest, DebugWindowOpensOnlyWhileNoneIsOpen) {
    Frame({"debug_window_open"});  // no factory installed: nothing to open
    EXPECT_TRUE(harness.log().Contains("UiClickRouterSystem: this build has no debug window"));

    int made = 0;
    DebugWindowContext seen;
    UiClickRouterSystem::SetDebugWindowFactory([&](GameObject& host, const DebugWindowContext& context) {
        ++made;
        seen = context;
        return host.AddComponent<UiClickAction>();  // any behaviour stands in for the window
    });
    Frame({"debug_window_open"});
    // The window from the previous frame is still open, so both clicks are ignored and made stays
    // at 1.
    Frame({"debug_window_open", "debug_window_open"});
    EXPECT_EQ(made, 1);
    EXPECT_EQ(seen.world, &world);
    EXPECT_EQ(seen.sceneData, sceneData);
    EXPECT_EQ(seen.cameraConfig, &sceneData->cameraConfig);

    // The privacy label is a UiClickAction too, so the search by type also finds it; the object's
    // name picks out the window alone.
    auto windows = engine::FindObjectsOfType<UiClickAction>();
    for (UiClickAction* w : windows)
        if (w->name() == "GameDebugWindow") engine::Destroy(&w->gameObject());
    Frame();
    Frame({"debug_window_open"});  // closed itself: may open again
    EXPECT_EQ(made, 2);
}

TEST(TextUrlLinkTest, OpensHttpAddressesAndRefusesOthers) {
    engine::TestHarness harness(0.02);
    ASSERT_TRUE(harness.LoadScene("tests/Empty"));
    std::vector<std::string> opened;
    // Addresses are recorded instead of being handed to a real browser, and true reports each as
    // opened.
    engine::Url::SetOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://gatesling.example.org/privacy", true},
        {"http://example.org/a?b=c", true},
        {"ftp://example.org/file", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://example.org/a b", false},
        {"", false},
    };
    TextUrlLink* link = GameObject::Create("Link")->AddComponent<TextUrlLink>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        link->url = c.url;
        link->OnPointerClick(engine::PointerEventData{});
        // Comparing the whole list checks that an accepted address is opened exactly once and
        // unchanged, and that a refused one never reaches the opener.
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    }
    // The opener is static and captures the local list by reference, so it is removed before the
    // list goes out of scope.
    engine::Url::SetOpener(nullptr);
}

// The hint, run with half-second frames so the 3-second mark is hit exactly.
class GameHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.LoadScene("tests/Empty"));
        view = GameObject::Create("GameHelpPopup");
        systems.Add<UiGameHelperSystem>().OneFrame<SlingshotShotEvent>();
        systems.Init();
        hint = world.NewEntity();
        world.Get<UiGameHelper>(hint).Init(view);
    }
    void Frame(bool shot = false) {
        if (shot) world.Get<SlingshotShotEvent>(world.NewEntity());
        // The clock is driven by hand instead of through harness.Step. 0.5 is exact in binary, so
        // six frames add up to precisely 3.0 with no rounding.
        engine::Time::BeginFrame(0.5);
        systems.Run();
        engine::Time::EndFrame();
    }
    // Removing the component or its whole entity both count as the end of the hint. The alive
    // check comes first so that Has is not asked about a dead entity.
    bool HintAlive() const { return world.IsEntityAlive(hint) && world.Has<UiGameHelper>(hint); }

    engine::TestHarness harness{0.02};
    engine::ecs::World world;
    engine::ecs::Systems systems{world};
    GameObject* view = nullptr;
    int hint = -1;
};

TEST_F(GameHelperTest, ShowsOnlyAfterMoreThanThreeSecondsAndTheFirstShotEndsIt) {
    for (int i = 0; i < 6; ++i) {  // 0.5 .. 3.0 s: hidden, including exactly 3.0
        Frame();
        EXPECT_FALSE(view->activeSelf()) << "frame " << i;
    }
    Frame();  // 3.5 s
    EXPECT_TRUE(view->activeSelf());
    EXPECT_EQ(world.Get<UiGameHelper>(hint).state, UiGameHelper::kShown);
    Frame(true);
    EXPECT_FALSE(view->activeSelf());
    EXPECT_FALSE(HintAlive());
}

TEST_F(GameHelperTest, AnEarlyShotMeansTheHintNeverShows) {
    Frame();
    Frame(true);
    EXPECT_FALSE(HintAlive());
    // The shot fell at 1.0 s; ten more frames reach 6.0 s, well past the time at which a living
    // hint would show.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FALSE(view->activeSelf());
}

TEST_F(GameHelperTest, AShotInTheFrameThatPassesThreeSecondsHidesItAtOnce) {
    for (int i = 0; i < 6; ++i) Frame();
    // This frame reaches 3.5 s, when the hint would appear, and carries the shot as well; the shot
    // has to win.
    Frame(true);
    EXPECT_FALSE(view->activeSelf());
    EXPECT_FALSE(HintAlive());
}

// The hint lives until the first launch or the end of the world: a won or lost battle leaves it
// alone (the screen it sits on goes with the battle), and it still shows once its time has come.
TEST_F(GameHelperTest, TheEndOfTheBattleLeavesTheHintToItsFirstLaunch) {
    const int gameEntity = world.NewEntity();
    world.Get<Game>(gameEntity).SetState(Game::State::Game);
    Frame();
    world.Get<Game>(gameEntity).SetState(Game::State::Win);
    // The frame before the win counts too: 0.5 s plus six times 0.5 s passes the mark, so the
    // change of state neither stops nor resets the timer.
    for (int i = 0; i < 6; ++i) Frame();  // 3.5 s
    EXPECT_TRUE(HintAlive());
    EXPECT_TRUE(view->activeSelf());
    Frame(true);
    EXPECT_FALSE(HintAlive());
    EXPECT_FALSE(view->activeSelf());
}

TEST(ProgressBarTest, MapsTheClampedValueIntoTheFillRange) {
    engine::TestHarness harness(0.02);
    ASSERT_TRUE(harness.LoadScene("tests/Empty"));
    GameObject* object = GameObject::Create("Bar");
    ProgressBar* bar = object->AddComponent<ProgressBar>();
    bar->SetFillAmount(0.5f);  // no image: nothing to do, no crash
    bar->barImage = object->AddComponent<engine::Image>();
    bar->fillAmountMin = 0.1f;
    bar->fillAmountMax = 0.9f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The fill is 0.1 + 0.8 times the value clamped to 0..1: 0.5 gives 0.5, -2 gives 0.1 and 7
    // gives 0.9. NaN needs its own row because its comparisons are all false, so an ordinary clamp
    // can let it through.
    const std::pair<float, float> cases[] = {{0, 0.1f},  {0.5f, 0.5f}, {1, 0.9f},
                                             {-2, 0.1f}, {7, 0.9f},    {nan, 0.1f}};
    for (const auto& [value, fill] : cases) {
        bar->SetFillAmount(value);
        EXPECT_FLOAT_EQ(bar->barImage->fillAmount, fill) << "value " << value;
    }
}

TEST(CanvasViewTest, WinFxRestartAndLabelsSkipMissingReferences) {
    engine::TestHarness harness(0.02);
    ASSERT_TRUE(harness.LoadScene("tests/Empty"));
    GameObject* root = GameObject::Create("Canvas");
    CanvasView* canvas = root->AddComponent<CanvasView>();
    engine::ParticleSystem* fx = AddChild<engine::ParticleSystem>(*root, "Fx");
    // With no automatic start and no looping, the effect plays only when PlayWinFx starts it and
    // ends by itself.
    fx->playOnAwake = false;
    fx->looping = false;
    fx->duration = 0.1f;
    fx->bursts = {{0, 5}};
    GameObject* gone = GameObject::Create("Gone");
    engine::Text* goneLabel = gone->AddComponent<engine::Text>();
    // The empty entry comes first, so the effect behind it plays only if the null is skipped
    // rather than ending the loop.
    canvas->winFx = {nullptr, fx};
    canvas->levelLabels = {goneLabel, AddChild<engine::Text>(*root, "Level")};
    // Unlike the null effect, this label was valid when it was listed and is destroyed afterwards;
    // SetLevelText must pass over it and still reach the second label.
    engine::DestroyImmediate(gone);

    canvas->PlayWinFx();
    // 30 steps of 0.02 s make 0.6 s, well beyond the 0.1 s duration.
    harness.Step(30);  // the burst has played out
    // This must hold before going on: if the effect were still playing, the check after the second
    // call would prove nothing.
    ASSERT_FALSE(fx->isPlaying());
    canvas->PlayWinFx();  // a second win plays it again
    EXPECT_TRUE(fx->isPlaying());

    // Levels are counted from 0 but shown from 1, so index 0 reads as 1 and index 17 as 18.
    canvas->SetLevelText(CanvasView::LevelText(0));
    EXPECT_EQ(canvas->levelLabels[1]->text, "关卡 1");
    EXPECT_EQ(CanvasView::LevelText(17), "关卡 18");
}

}  // namespace
}  // namespace Client
