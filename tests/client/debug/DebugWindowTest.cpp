// The debug window: its cheats on the registered records, its number fields' parsing, how it
// hides and restores the UI, and that the GUI pass draws it once it is initialised.
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "client/GameInstall.h"
#include "client/components/LevelComponents.h"
#include "client/config/SceneData.h"
#include "client/debug/GameDebugWindow.h"
#include "client/debug/SampleGuiWindow.h"
#include "client/services/AdsService.h"
#include "client/services/SaveService.h"
#include "client/systems/UiClickRouterSystem.h"
#include "client/view/CanvasView.h"
#include "engine/app/TestHarness.h"
#include "engine/ecs/Ecs.h"
#include "engine/render/Screen.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiModule.h"
#include "shared/Service.h"

namespace Client {
namespace {

using engine::GameObject;

// Both parsers return an optional, so each comparison checks acceptance and value at once: nullopt
// means refused, which a parsed 0 would not. Text counts only if all of it is a number, so "12x"
// must not yield 12.
TEST(SampleGuiWindowTest, NumberFieldsTakeOnlyWholeNumbers) {
    struct Case {
        const char* text;
        std::optional<int> asInt;
        std::optional<float> asFloat;
    };
    // The eleven-digit entry is too big for a 32-bit int, so ParseInt must refuse it instead of
    // wrapping, while the float form accepts it with rounding. "nan" has to be refused by both.
    const Case cases[] = {
        {"12", 12, 12.0f},
        {"-3", -3, -3.0f},
        {"1.5", std::nullopt, 1.5f},
        {"", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"12x", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"99999999999", std::nullopt, 99999999999.0f},
        {"nan", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The quotes in the failure message keep the empty text visible.
        EXPECT_EQ(SampleGuiWindow::ParseInt(c.text), c.asInt) << '"' << c.text << '"';
        EXPECT_EQ(SampleGuiWindow::ParseFloat(c.text), c.asFloat) << '"' << c.text << '"';
    }
}

// A behaviour that draws one toggle with the toolkit and remembers where it drew the button.
class ToggleProbe final : public engine::Behaviour {
public:
    void OnGUI() override {
        window.OnGui([this] {
            value = window.Toggle("Flag", value);
            // ImGui reports the rectangle of the last item submitted, so these two calls must
            // directly follow Toggle. Another widget in between would move buttonCentre onto that
            // widget.
            const ImVec2 min = ImGui::GetItemRectMin();
            const ImVec2 max = ImGui::GetItemRectMax();
            buttonCentre = ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
            ++passes;
        });
    }
    SampleGuiWindow window;
    // Fed into Toggle and overwritten with its result on each pass, so a click counted twice would
    // end up false again.
    bool value = false;
    ImVec2 buttonCentre{0, 0};  // GUI pixels, origin top-left
    // Tells a test that the body has run; until then buttonCentre is still 0, 0.
    int passes = 0;
};

class DebugWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The height matters below: GUI y grows downwards and scripted input y upwards, so the
        // tests convert with 960 - y.
        engine::Screen::SetSize(540, 960);
        InstallGame();
        harness = std::make_unique<engine::TestHarness>(0.02);
        ASSERT_TRUE(harness->LoadScene("tests/Empty"));
        // The fixture keeps its own shared pointer beside the service's, so a test can reset the
        // service and still read the records.
        save = std::make_shared<SaveService>();
        save->FillDefaults();
        Vortell::Service<SaveService>::Set(save);

        GameObject* root = GameObject::Create("Canvas");
        canvas = root->AddComponent<engine::Canvas>();
        canvasView = root->AddComponent<CanvasView>();
        sceneData = root->AddComponent<SceneData>();
        auto owned = std::make_unique<UiClickRouterSystem>();
        // A non-owning pointer taken before the move; it stays usable because the systems member
        // keeps the router for the whole test.
        router = owned.get();
        systems.Add(std::move(owned))
            .OneFrame<engine::ecs::UiClickEvent>()
            .Inject(*canvasView)
            .Inject(*sceneData);
        systems.Init();
    }
    void TearDown() override {
        // The factory is static and would otherwise carry over into the next test.
        UiClickRouterSystem::SetDebugWindowFactory(nullptr);
        Vortell::Service<SaveService>::Reset();
        Vortell::Service<AdsService>::Reset();
        // Goes last: a test may have registered a scene component as AdsService without ownership,
        // so that entry is dropped before the harness goes.
        harness.reset();
    }

    // Clicks "debug_window_open" and runs the engine frame that starts the window.
    GameDebugWindow* Open() {
        // Get on a fresh entity adds the event and returns a reference to it, so setting the name
        // completes the click.
        world.Get<engine::ecs::UiClickEvent>(world.NewEntity()).widgetName = "debug_window_open";
        systems.Run();
        harness->Step();
        // The cast is unchecked and relies on the router's window being a GameDebugWindow. Null
        // passes through, which is why callers assert on the result.
        return static_cast<GameDebugWindow*>(router->debugWindow());
    }
    void Close(GameDebugWindow& window) {
        window.Close();
        harness->Step();
    }
    // Nothing in the fixture removes these commands, so this is a running total for the test, not
    // a count for one frame.
    int Commands() { return world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<LevelLoadCmd>>>().Count(); }
    int32_t LastLoadedLevel() {
        auto& commands = world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<LevelLoadCmd>>>();
        // The last entity in the filter is taken as the newest command. -1 stands for no command,
        // since 0 is a valid counter.
        return commands.Count() == 0 ? -1 : commands.Get1(commands.Entity(commands.Count() - 1)).id;
    }

    // Input lines, frames counted from now: taps on drawn controls and quick keys.
    struct Script {
        // The harness frame at the time the script is made; all offsets are added to it.
        long start;
        std::string text;
        static std::string Line(long frame, const std::string& body) {
            return "{\"frame\": " + std::to_string(frame) + ", " + body + "}\n";
        }
        // Taps the control's centre over three frames, so the pointer is already there when it
        // goes down. A control from y 100 to 140 has its centre at 120, which becomes input y 840.
        // The position is fixed when Tap is called, so the control must not move before the tap
        // plays.
        void Tap(long at, const SampleGuiWindow::DrawnControl& c) {
            const std::string xy = ", \"x\": " + std::to_string((c.minX + c.maxX) / 2) +
                                   ", \"y\": " + std::to_string(960 - (c.minY + c.maxY) / 2);
            text += Line(start + at, "\"pointer\": \"move\"" + xy) +
                    Line(start + at + 1, "\"pointer\": \"down\"" + xy) +
                    Line(start + at + 2, "\"pointer\": \"up\"" + xy);
        }
        // Presses and releases `key` `times` times, `perFrame` presses in each frame from `at` on.
        void Keys(long at, const char* key, int times, int perFrame = 1) {
            for (int i = 0; i < times; ++i) {
                // Integer division groups the presses: 7 presses at 2 per frame land on offsets 0,
                // 0, 1, 1, 2, 2, 3. perFrame must not be 0.
                const long frame = start + at + i / perFrame;
                text += Line(frame, std::string("\"key\": \"down\", \"name\": \"") + key + "\"") +
                        Line(frame, std::string("\"key\": \"up\", \"name\": \"") + key + "\"");
            }
        }
    };

    std::unique_ptr<engine::TestHarness> harness;
    std::shared_ptr<SaveService> save;
    engine::ecs::World world;
    // Holds a reference to world, so it must be declared after it: built later, destroyed first.
    engine::ecs::Systems systems{world};
    UiClickRouterSystem* router = nullptr;
    engine::Canvas* canvas = nullptr;
    CanvasView* canvasView = nullptr;
    SceneData* sceneData = nullptr;
};

TEST_F(DebugWindowTest, CheatsChangeTheLiveRecords) {
    GameDebugWindow* window = Open();
    ASSERT_NE(window, nullptr);

    // Cleared first so that the later check proves AddMoney set it.
    save->moneyService->isDirty = false;
    const int32_t before = save->moneyService->amount();
    GameDebugWindow::AddMoney(500);
    EXPECT_EQ(save->moneyService->amount(), before + 500);
    EXPECT_TRUE(save->moneyService->isDirty) << "the coin labels must follow";

    // The argument goes into the command unchanged; it is a counter value, not a level as shown to
    // the player.
    window->LoadLevel(7);
    ASSERT_EQ(Commands(), 1);
    auto& commands = world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<LevelLoadCmd>>>();
    EXPECT_EQ(commands.Get1(commands.Entity(0)).id, 7);
    EXPECT_EQ(save->levelSaves->level, 0) << "loading a level leaves the counter alone";

    struct Level {
        int32_t shown;
        int32_t stored;
    };
    // The stored counter is the shown level minus one, held at 0 or above: 5 gives 4, 1 gives 0,
    // and both 0 and -3 end at 0. PlayerLevel adds the one back, so those last three read as 1.
    for (const Level l : {Level{5, 4}, Level{1, 0}, Level{0, 0}, Level{-3, 0}}) {
        GameDebugWindow::SetPlayerLevel(l.shown);
        EXPECT_EQ(save->levelSaves->level, l.stored) << "shown " << l.shown;
        EXPECT_EQ(GameDebugWindow::PlayerLevel(), l.stored + 1);
    }

    // The advert service sits on an inactive object so that it never starts the SDK.
    GameObject* services = GameObject::Create("Services");
    // Must come before AddComponent, or the component would first exist on an active object.
    services->SetActive(false);
    AdsService* ads = services->AddComponent<AdsService>();
    EXPECT_FALSE(GameDebugWindow::SkipAd());
    GameDebugWindow::SetSkipAd(true);
    EXPECT_FALSE(ads->skipAd) << "not registered yet";
    // The aliasing constructor with an empty owner makes a pointer that owns nothing, so resetting
    // the service never deletes the component, which belongs to its GameObject.
    Vortell::Service<AdsService>::Set(std::shared_ptr<AdsService>(std::shared_ptr<void>(), ads));
    GameDebugWindow::SetSkipAd(true);
    EXPECT_TRUE(ads->skipAd);
    EXPECT_TRUE(GameDebugWindow::SkipAd());
}

// "Load Level" counts as the HUD does: at the counter's level 4 the HUD and the field say 5, and
// pressing it loads counter 4, not the level after; a number typed in is a level as shown.
TEST_F(DebugWindowTest, LoadLevelLoadsTheLevelItNames) {
    save->levelSaves->level = 4;
    ASSERT_EQ(CanvasView::LevelText(4), "关卡 5");
    GameDebugWindow* window = Open();
    ASSERT_NE(window, nullptr);
    // Find looks up drawn controls, so the window needs frames to draw them first.
    harness->Step(2);
    const SampleGuiWindow::DrawnControl* load = window->window().Find("Load Level");
    const SampleGuiWindow::DrawnControl* field = window->window().Find("");
    ASSERT_TRUE(load != nullptr && field != nullptr);
    ASSERT_GT(field->minX, load->maxX) << "the first unnamed field is the level's, beside the button";

    // The first tap covers offsets 1 to 3 and is checked after 6 frames, before the field is
    // touched at 10. End and Backspace then empty the "5", "3" replaces it, and the second tap at
    // 25 to 27 falls within the next 25 frames.
    Script script{harness->frame()};
    script.Tap(1, *load);
    script.Tap(10, *field);
    script.Keys(15, "End", 1);
    script.Keys(17, "Backspace", 1);
    script.Keys(19, "3", 1);
    script.Tap(25, *load);
    ASSERT_TRUE(harness->SetInputText(script.text));
    harness->Step(6);
    EXPECT_EQ(Commands(), 1);
    EXPECT_EQ(LastLoadedLevel(), 4) << "the level the HUD names";
    harness->Step(25);
    EXPECT_EQ(Commands(), 2);
    EXPECT_EQ(LastLoadedLevel(), 2) << "level 3 as typed is counter 2";
    EXPECT_EQ(save->levelSaves->level, 4) << "the counter stays";
}

// Keys typed faster than the frame rate all arrive: seven BackSpaces, two in each frame, take
// seven characters off "12345678".
TEST_F(DebugWindowTest, QuickKeysInAFieldAreAllTyped) {
    sceneData->doorHealth = 12345678;
    GameDebugWindow* window = Open();
    ASSERT_NE(window, nullptr);
    harness->Step(2);
    const SampleGuiWindow::DrawnControl* door = window->window().Find("Door.Health (Only Lobby)");
    ASSERT_NE(door, nullptr);
    Script script{harness->frame()};
    script.Tap(1, *door);
    script.Keys(6, "End", 1);
    // The presses fill offsets 8 to 11. If only one per frame got through, four characters would
    // go and 1234 would remain instead of 1.
    script.Keys(8, "Backspace", 7, 2);
    ASSERT_TRUE(harness->SetInputText(script.text));
    harness->Step(30);
    EXPECT_EQ(sceneData->doorHealth, 1);
}

TEST_F(DebugWindowTest, CheatsWithoutASaveStateDoNothing) {
    Vortell::Service<SaveService>::Reset();
    GameDebugWindow::AddMoney(100);
    GameDebugWindow::SetPlayerLevel(3);
    // 0 can only mean that there is no save, because with one the lowest shown level is 1.
    EXPECT_EQ(GameDebugWindow::PlayerLevel(), 0);
    EXPECT_EQ(save->moneyService->amount(), 0);
    EXPECT_EQ(save->levelSaves->level, 0);
}

TEST_F(DebugWindowTest, OnlyOneWindowAndTheUiComesBackOnClose) {
    GameDebugWindow* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(canvas->enabled()) << "no widget below takes taps while the window is open";
    EXPECT_EQ(Open(), window) << "a second click opens no second window";

    // Hiding the UI is separate from the window's own disabling of the canvas: after closing, the
    // canvas is enabled again but its group has alpha 0, so the button that reopens the window
    // still takes clicks.
    window->SetCanvasActive(false);
    Close(*window);
    EXPECT_EQ(router->debugWindow(), nullptr);
    EXPECT_TRUE(canvas->enabled()) << "clickable again";
    engine::CanvasGroup* group = canvas->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->alpha, 0.0f) << "but invisible";

    window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->canvasActive()) << "the hidden UI is remembered";
    window->SetCanvasActive(true);
    Close(*window);
    EXPECT_TRUE(canvas->enabled());
    // Showing the UI again removes the group altogether instead of leaving one at full alpha.
    EXPECT_EQ(canvas->GetComponent<engine::CanvasGroup>(), nullptr);
}

TEST_F(DebugWindowTest, GuiPassDrawsTheWindowOnceInitialised) {
    GameObject* bare = GameObject::Create("Bare");
    // Added directly, not through the router, so this window is never initialised and must draw
    // nothing.
    bare->AddComponent<GameDebugWindow>();
    harness->Step(2);
    // Has to precede the GetIO calls, which need a current context.
    ASSERT_NE(ImGui::GetCurrentContext(), nullptr) << "the headless GUI pass runs";
    EXPECT_EQ(ImGui::GetIO().MetricsRenderWindows, 0) << "nothing before Init";

    GameDebugWindow* window = Open();
    ASSERT_NE(window, nullptr);
    harness->Step(3);
    EXPECT_GE(ImGui::GetIO().MetricsRenderWindows, 1);
    EXPECT_EQ(Commands(), 0) << "drawing alone presses nothing";
}

TEST_F(DebugWindowTest, ToggleFlipsOnceForAClickOnItsButton) {
    auto* probe = GameObject::Create("Probe")->AddComponent<ToggleProbe>();
    harness->Step(2);
    ASSERT_GT(probe->passes, 0);
    const float x = probe->buttonCentre.x;
    const float y = 960 - probe->buttonCentre.y;  // input counts from the bottom
    std::string script;
    // One pointer event in each of the next three frames; the 6 frames stepped leave some after
    // the release, in which a second flip would show.
    for (const auto& [offset, kind] : {std::pair{1, "move"}, std::pair{2, "down"}, std::pair{3, "up"}})
        script += "{\"frame\": " + std::to_string(harness->frame() + offset) + ", \"pointer\": \"" + kind +
                  "\", \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + "}\n";
    ASSERT_TRUE(harness->SetInputText(script));
    harness->Step(6);
    EXPECT_TRUE(probe->value) << "button at " << x << ", " << y;
}

}  // namespace
}  // namespace Client
