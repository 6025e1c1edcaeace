// The live inspector: edits through the reflection that loads files (and the loader's refusals),
// the scene search, the ECS world's view, the frame controls, and its page drawn in the window.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "client/GameInstall.h"
#include "client/config/SceneData.h"
#include "client/debug/GameDebugWindow.h"
#include "client/debug/LiveInspector.h"
#include "engine/app/TestHarness.h"
#include "engine/core/Time.h"
#include "engine/ecs/Ecs.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screen.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/UiModule.h"

namespace Client {
namespace {

using engine::GameObject;
using nlohmann::json;

// Exercises the debug inspector in a scene that is loaded afresh for each test. The first tests
// call its static functions directly for field edits, the object search and the entity counts,
// while the later ones reach it through a GameDebugWindow and advance it with harness steps. The
// two small structs give the ECS world one component type with data and one without. Screen size
// and game installation come before the scene load in the fixture, and the global time scale is
// put back at the end.
struct Health {
    int value = 0;
};
struct Poisoned {};

class LiveInspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(540, 960);
        InstallGame();
        harness = std::make_unique<engine::TestHarness>(0.02);
        ASSERT_TRUE(harness->LoadScene("tests/Empty"));
    }
    void TearDown() override {
        // The scale is static state in engine::Time and the pause test ends with it at 0.5, so
        // without this reset later tests in the same process could run slowed.
        engine::Time::SetTimeScale(1);
        harness.reset();
    }
    std::string Field(const engine::Component& c, const std::string& name) {
        for (const auto& f : engine::InspectComponent(c))
            if (f.name == name) return f.value;
        return "<none>";
    }
    std::unique_ptr<engine::TestHarness> harness;
};

TEST_F(LiveInspectorTest, EditsGoThroughTheFileLoaderAndItsChecks) {
    auto* fx = GameObject::Create("Fx")->AddComponent<engine::ParticleSystem>();
    struct Edit {
        const char* field;
        json value;
        bool taken;
        const char* shown;  // the field's text afterwards
    };
    // The rows run in order on one component, and each refused row expects what an earlier
    // accepted row left behind: "fast" must leave the rate at 25.5, and 1.5 must leave
    // maxParticles at 50. Reordering the rows breaks these expectations.
    const Edit edits[] = {
        {"emissionRate", 25.5, true, "25.5"},
        {"looping", false, true, "false"},
        {"startColor", json::array({1, 0, 0, 0.5}), true, "(1, 0, 0, 0.5)"},
        {"startSize", json::array({0.5, 0.75}), true, "(0.5, 0.75)"},
        {"shape", "sphere", true, "sphere"},
        {"maxParticles", 50, true, "50"},
        {"bursts", json::array({{{"time", 0.25}, {"count", 3}}}), true, "[{time=0.25, count=3}]"},
        // Refused as a file would be: the field keeps its value.
        {"emissionRate", "fast", false, "25.5"},
        {"shape", "cube", false, "sphere"},
        {"maxParticles", 1.5, false, "50"},
        {"startSize", json::array({1}), false, "(0.5, 0.75)"},
    };
    for (const Edit& e : edits) {
        std::string error;
        EXPECT_EQ(LiveInspector::SetField(*fx, e.field, e.value, &error), e.taken)
            << e.field << " " << e.value;
        // An error text and a refusal must come together. The string is new for each row, so a
        // message from an earlier refusal cannot satisfy this.
        EXPECT_EQ(e.taken, error.empty()) << error;
        EXPECT_EQ(Field(*fx, e.field), e.shown) << e.field;
    }
    std::string error;
    EXPECT_FALSE(LiveInspector::SetField(*fx, "nosuch", 1, &error));
    EXPECT_NE(error.find("nosuch"), std::string::npos) << error;
    // The error pointer may be left out. The edit must reach the component's real flag, which the
    // next line reads through its accessor and not through reflection.
    EXPECT_TRUE(LiveInspector::SetField(*fx, "enabled", false));
    EXPECT_FALSE(fx->enabled());

    // Enums offer their names for a picker.
    for (const auto& f : engine::InspectComponent(*fx)) {
        if (f.name == "shape") {
            EXPECT_EQ(f.options, (std::vector<std::string>{"cone", "sphere"}));
        }
    }
}

TEST_F(LiveInspectorTest, SearchFindsNestedObjectsInAnyCase) {
    GameObject* rig = GameObject::Create("CameraRig");
    GameObject* sling = GameObject::Create("Slingshot");
    // Builds the chain CameraRig, Slingshot, SlingPouch, so both matches lie below the root and
    // the root's own name does not match.
    sling->transform().SetParent(&rig->transform(), false);
    GameObject* pouch = GameObject::Create("SlingPouch");
    pouch->transform().SetParent(&sling->transform(), false);
    pouch->SetActive(false);
    const auto found = LiveInspector::Search("sLiNg");
    // The comparison depends on order: the parent has to come before its child.
    EXPECT_EQ(found, (std::vector<GameObject*>{sling, pouch})) << "inactive objects are found too";
    EXPECT_TRUE(LiveInspector::Search("nothing like it").empty());
}

TEST_F(LiveInspectorTest, WorldViewListsEntitiesAndCountsPerType) {
    engine::ecs::World world;
    const int a = world.NewEntity();
    const int b = world.NewEntity();
    world.Get<Health>(a).value = 3;
    world.Get<Health>(b).value = 4;
    // Get adds the component when the entity lacks it, so this bare call is enough to attach an
    // empty Poisoned.
    world.Get<Poisoned>(b);
    const auto counts = LiveInspector::ComponentCounts(world);
    ASSERT_EQ(counts.size(), 2u);
    // Health was used first and is expected in the first row with two holders, which leaves
    // Poisoned in the second row with one.
    EXPECT_NE(counts[0].first.find("Health"), std::string::npos);
    EXPECT_EQ(counts[0].second, 2);
    EXPECT_EQ(counts[1].second, 1);
    EXPECT_EQ(LiveInspector::EntityComponents(world, a).size(), 1u);
    EXPECT_EQ(LiveInspector::EntityComponents(world, b).size(), 2u);
    world.Del<Poisoned>(b);
    // Deleting the last Poisoned keeps its row and only drops the count to 0, so index 1 is still
    // valid.
    EXPECT_EQ(LiveInspector::ComponentCounts(world)[1].second, 0);
}

TEST_F(LiveInspectorTest, PauseStopsTimeAndStepRunsExactlyOneFrame) {
    auto* window = GameObject::Create("DebugWindow")->AddComponent<GameDebugWindow>();
    SceneData* data = GameObject::Create("Level")->AddComponent<SceneData>();
    window->Init(&data->cameraConfig, nullptr, nullptr, data);
    harness->Step(2);
    LiveInspector& inspector = window->inspector();
    inspector.SetRunScale(0.5f);
    inspector.Pause();
    // Read with no frame between it and Pause, so the five steps that follow must leave the clock
    // at exactly this value.
    const float paused = engine::Time::TimeSinceStart();
    harness->Step(5);
    EXPECT_EQ(engine::Time::TimeSinceStart(), paused);
    // Only one of the next five harness steps may move the clock: 0.02 s at scale 0.5 is 0.01 s in
    // total.
    inspector.StepFrame();
    harness->Step(5);
    EXPECT_NEAR(engine::Time::TimeSinceStart() - paused, 0.02f * 0.5f, 1e-5f) << "one frame at the run scale";
    EXPECT_TRUE(inspector.paused());
    // Closing the window lets the game run again at the chosen scale.
    window->Close();
    harness->Step(2);
    EXPECT_EQ(engine::Time::TimeScale(), 0.5f);
}

TEST_F(LiveInspectorTest, InspectorPageDrawsEveryKindOfFieldAndTheWorld) {
    GameObject* fx = GameObject::Create("Fx");
    fx->AddComponent<engine::ParticleSystem>();
    SceneData* data = GameObject::Create("Level")->AddComponent<SceneData>();
    engine::ecs::World world;
    world.Get<Health>(world.NewEntity());
    auto* window = GameObject::Create("DebugWindow")->AddComponent<GameDebugWindow>();
    window->Init(&data->cameraConfig, &world, nullptr, data);
    window->ShowInspector(true);
    // The cast gives all three initialisers the same type, which the braced list needs. The null
    // entry draws the page with nothing selected.
    for (GameObject* selected : {fx, &data->gameObject(), static_cast<GameObject*>(nullptr)}) {
        window->inspector().Select(selected);
        harness->Step(2);
    }
    ASSERT_NE(window->window().Find("Back"), nullptr) << "the inspector page is shown";
    for (auto tab : {LiveInspector::Tab::World, LiveInspector::Tab::Assets, LiveInspector::Tab::Scene}) {
        window->inspector().ShowTab(tab);
        harness->Step(2);
    }
    fx->transform().SetLocalPosition({1, 2, 3});
    window->inspector().Select(fx);
    // Destroyed while selected: the inspector has to drop its pointer by itself, because nobody
    // calls Select(nullptr).
    engine::Destroy(fx);
    harness->Step(2);
    EXPECT_EQ(window->inspector().selected(), nullptr) << "a destroyed selection is let go";
}

}  // namespace
}  // namespace Client
