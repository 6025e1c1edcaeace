// The slingshot: launch-list stepping, the reload countdown, both control schemes driven by
// scripted pointer input through the slingshot rows of the level pipeline, the camera's clamped
// aim, the pouch, the trajectory preview with its landing marker, and the level scenes' slingshot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/GameInstall.h"
#include "client/components/SlingshotComponents.h"
#include "client/config/Config.h"
#include "client/config/SceneData.h"
#include "client/services/PlayerSaves.h"
#include "client/systems/CameraControllSystem.h"
#include "client/systems/SlingshotControllASystem.h"
#include "client/systems/SlingshotControllBSystem.h"
#include "client/systems/SlingshotExtension.h"
#include "client/systems/SlingshotProjectileUpdateSystem.h"
#include "client/systems/SlingshotReloadSystem.h"
#include "client/view/TrajectoryView.h"
#include "engine/app/TestHarness.h"
#include "engine/core/Time.h"
#include "engine/ecs/Ecs.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "engine/sdk/runtime/SdkModule.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

// What ProbeSystem saw, kept outside the pipeline so that tests can read it after the run. Frames
// count pipeline runs from 0, which matches the frame numbers of the input script when both start
// together.
struct Probe {
    int frame = 0;
    std::map<int, int> loads;   // frame -> queueId asked for
    std::vector<int> shots;     // frames with a launch
    std::vector<int> unlocked;  // frames that leave the camera free to follow the pointer
};

// Sees the shot cycle's commands at the point of the pipeline where loading and launching run.
class ProbeSystem final : public engine::ecs::IRunSystem {
public:
    // Hands each pointer to the visitor that fills it in: the filters come from the world, the
    // probe from Inject(probeRecord). Run uses all four without a check, so a pointer left out
    // here would still be null.
    template <class V>
    void Fields(V& v) {
        v(_loads);
        v(_shots);
        v(_cameras);
        v(_probe);
    }
    // Only reads; no command is removed or changed, so the systems after it see the same world. A
    // shot needs no data, so the number of matching entities is enough.
    void Run() override {
        for (auto e : *_loads) _probe->loads[_probe->frame] = _loads->Get1(e).queueId;
        for (int i = 0; i < _shots->Count(); ++i) _probe->shots.push_back(_probe->frame);
        for (auto e : *_cameras)
            if (!_cameras->Get1(e).isLock) _probe->unlocked.push_back(_probe->frame);
        // Counted up last, so that everything noted in one run carries the same frame number.
        ++_probe->frame;
    }

private:
    engine::ecs::Filter<engine::ecs::Inc<SlingshotCreateProjectileCmd>>* _loads = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<SlingshotShotCmd>>* _shots = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<CameraControll>>* _cameras = nullptr;
    Probe* _probe = nullptr;
};

// A press and a release of the primary pointer in the given frames.
std::string Tap(int down, int up) {
    // The press is written before the release, which matters when both fall in the same frame, as
    // in Tap(4, 4).
    return "{\"frame\": " + std::to_string(down) + ", \"pointer\": \"down\", \"x\": 100, \"y\": 100}\n" +
           "{\"frame\": " + std::to_string(up) + ", \"pointer\": \"up\", \"x\": 100, \"y\": 100}\n";
}

// Builds a slingshot by hand on a camera rig and runs only its part of the level pipeline. A test
// sets the config and creates its entities first, then calls Frames, which builds the systems on
// first use. Tests that need just one system make their own Systems object instead.
class SlingshotTest : public ::testing::Test {
protected:
    static constexpr double kDt = 0.125;  // exact in binary, so time sums compare exactly

    static bool RegisterModules() {
        InstallGame();
        return true;
    }
    // Members are initialised in the order of declaration, so this line has to stay above the
    // harness: the game's modules are installed before the harness is created. The scene objects
    // further down are created after the harness for the same reason.
    bool modules = RegisterModules();
    engine::TestHarness harness{kDt};
    engine::ecs::World world;
    Config config;
    PlayerSaves saves;
    std::shared_ptr<PlayerExperienceConfig> experience = std::make_shared<PlayerExperienceConfig>();
    SceneData* sceneData = engine::GameObject::Create("Level")->AddComponent<SceneData>();
    engine::Transform* rig = &engine::GameObject::Create("CameraRig")->transform();
    SlingshotView* view = nullptr;
    engine::Transform* rubber = nullptr;
    TrajectoryLine* line = nullptr;
    engine::Transform* marker = nullptr;
    Probe probeRecord;
    Probe* probe = &probeRecord;
    // Declared last and so destroyed first, before the world, config and saves it was built on.
    std::unique_ptr<engine::ecs::Systems> systems;

    void SetUp() override {
        // Three entries are listed but two are unlocked, so a launch list that ignored the lock
        // would sooner or later ask for entry 2, which the cycle test rejects.
        for (int i = 0; i < 3; ++i)
            experience->lockItems.emplace_back("item", std::make_shared<PlayerLockItemConfig>());
        config.playerExperience = engine::AssetRef<PlayerExperienceConfig>("experience", experience);
        saves.openUnitsCount = 2;

        engine::GameObject* slingshot = engine::GameObject::Create("Slingshot");
        // The slingshot hangs on the rig and the rubber point on the slingshot, so turning the rig
        // moves both. With the rig at the origin the rubber point is at height 0.5 + 1.75 = 2.25
        // and depth 1 - 0.35 = 0.65.
        slingshot->transform().SetParent(rig, false);
        slingshot->transform().SetLocalPosition({0, 0.5f, 1});
        view = slingshot->AddComponent<SlingshotView>();
        // In frames of 0.125 s the cooldown of 0.3 s needs a third frame to run below zero, while
        // the minimum stretch of 0.25 s is exactly two frames. The frame numbers in the cycle
        // cases rest on these two values.
        view->cooldownDuration = 0.3f;
        view->stretchedStateDurationMin = 0.25f;
        rubber = &engine::GameObject::Create("RubberPoint")->transform();
        rubber->SetParent(&slingshot->transform(), false);
        rubber->SetLocalPosition({0, 1.75f, -0.35f});
        engine::GameObject* lineObject = engine::GameObject::Create("TrajectoryLine");
        line = lineObject->AddComponent<TrajectoryLine>();
        line->lineRenderer = lineObject->AddComponent<engine::LineRenderer>();
        // Line and marker start hidden, so a preview seen at the end of a test was switched on by
        // the pipeline.
        lineObject->SetActive(false);
        marker = &engine::GameObject::Create("Marker")->transform();
        marker->gameObject().SetActive(false);
        view->rabberPoint = rubber;
        view->trajectoryView = line;
        view->trajectoryMarker = marker;
        // Bit 0 alone: the marker sees objects on layer 0 and no other.
        view->trajectotyMarkerGroundMask = 1;
        sceneData->slingshotView = view;
        sceneData->cameraTransform = rig;
    }

    // The slingshot rows of the level pipeline with their removal steps.
    void Build() {
        systems = std::make_unique<engine::ecs::Systems>(world);
        // The order carries the timing. The load and shot commands are removed after the probe, so
        // it still sees them. The reload event is removed just before SlingshotReloadSystem, which
        // may raise a new one; that one lives until the same place in the next frame, where the
        // control systems find it. This is why a reload ending in frame 2 brings a load in frame
        // 3.
        systems->Add<CameraControllSystem>()
            .Add<SlingshotControllASystem>()
            .Add<SlingshotControllBSystem>()
            .Add<ProbeSystem>()
            .OneFrame<SlingshotCreateProjectileCmd>()
            .OneFrame<SlingshotShotEvent>()
            .OneFrame<SlingshotShotCmd>()
            .Add<SlingshotProjectileUpdateSystem>()
            .OneFrame<SlingshotReloadEvent>()
            .Add<SlingshotReloadSystem>()
            .Inject(config)
            .Inject(saves)
            .Inject(*sceneData)
            .Inject(probeRecord);
        systems->Init();
    }
    // One engine frame (time and scripted input), then the pipeline as the level start-up runs it.
    void Frames(int count) {
        // Built late, so that the control scheme and the entities a test sets up are in place when
        // Init runs.
        if (!systems) Build();
        for (int i = 0; i < count; ++i) {
            // The engine step comes first because it sets the frame time and the pointer state
            // that the systems then read.
            harness.Step(1);
            systems->Run();
        }
    }
};

TEST_F(SlingshotTest, LaunchListStepsThroughTheUnlockedEntriesOnly) {
    struct Case {
        const char* name;
        int openUnits, lockItems, queueId, amount, expected;
    };
    // The expected value is (queueId + amount) modulo the smaller of unlocked and listed entries.
    // Two unlocked of three, from 1 by 9 steps: 10 modulo 2 is 0. Five unlocked of three, from 2
    // by 1: 3 modulo 3 is 0. The empty list has nothing to divide by, so it gives 0 and an error.
    const Case cases[] = {
        {"wraps after the last unlocked entry", 3, 3, 2, 1, 0},
        {"more unlocked than listed: the list length counts", 5, 3, 2, 1, 0},
        {"the first random step may go round several times", 2, 3, 1, 9, 0},
        {"a step inside the list", 3, 4, 0, 2, 2},
        {"an empty list stays at 0", 2, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerExperienceConfig list;
        for (int i = 0; i < c.lockItems; ++i)
            list.lockItems.emplace_back("item", std::make_shared<PlayerLockItemConfig>());
        PlayerSaves s;
        s.openUnitsCount = c.openUnits;
        Slingshot slingshot;
        slingshot.queueId = c.queueId;
        SlingshotExtension::AddQueueId(slingshot, s, &list, c.amount);
        EXPECT_EQ(slingshot.queueId, c.expected);
    }
    EXPECT_TRUE(harness.log().Contains("SlingshotExtension.AddQueueId: the launch list is empty",
                                       engine::LogLevel::Error));
}

TEST_F(SlingshotTest, ReloadEndsOnlyWhenTheTimerGoesBelowZero) {
    struct Case {
        float timer, dt;
        bool ends;
    };
    // All times are exact in binary, so 0.5 - 0.5 is a true zero and tests the border: at zero the
    // reload still runs, at 0.5 - 0.75 = -0.25 it ends.
    for (const Case& c : {Case{0.5f, 0.75f, true}, Case{0.5f, 0.5f, false}, Case{0.25f, 0.125f, false}}) {
        SCOPED_TRACE(std::to_string(c.timer) + " - " + std::to_string(c.dt));
        const int e = world.NewEntity();
        world.Get<Slingshot>(e);
        world.Get<SlingshotReload>(e).Init(c.timer);
        EXPECT_FLOAT_EQ(SlingshotExtension::GetCooldown(world, e), c.timer);
        EXPECT_FALSE(SlingshotExtension::IsCharged(world, e));
        // Nothing but the reload system runs here, so no removal step takes the event away before
        // it is checked.
        engine::ecs::Systems reload(world);
        reload.Add<SlingshotReloadSystem>();
        reload.Init();
        // Sets the frame time directly, as each case needs its own and the harness steps by a
        // fixed one.
        engine::Time::BeginFrame(c.dt);
        reload.Run();
        EXPECT_EQ(world.Has<SlingshotReloadEvent>(e), c.ends);
        EXPECT_EQ(SlingshotExtension::IsCharged(world, e), c.ends);
        // After the end the cooldown reads as 0 and not as the negative rest of the timer.
        EXPECT_FLOAT_EQ(SlingshotExtension::GetCooldown(world, e), c.ends ? 0.0f : c.timer - c.dt);
        // The world is shared by all cases; an entity left behind would be counted down again in
        // the next one.
        world.DestroyEntity(e);
    }
}

// Cooldown 0.3 s and 0.125 s frames: the first reload ends in frame 2, its load is asked for in
// frame 3; after a launch in frame f the next load comes in frame f + 3.
struct CycleCase {
    const char* name;
    PlayerControllType scheme;
    std::string input;
    // For example, a tap in frame 4 under scheme A stretches from frame 5 and launches in frame 6,
    // two frames after the press, and the next load follows in frame 9. Each launch is listed, so
    // an unexpected second one fails the comparison.
    std::vector<int> shots;
    std::vector<int> loadFrames;
    std::vector<int> unlockedFrames;  // A: while stretched, from the frame after the press; B: while held
    SlingshotControllState endState;
    bool previewShown;  // trajectory line and marker after the last frame
};

// Reuses the hand-built slingshot for a table of cases; gtest makes a fresh fixture for each, so
// frame counts and the probe start at 0 every time.
class SlingshotCycleTest : public SlingshotTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(SlingshotCycleTest, ScriptedPointerDrivesLoadsAndLaunches) {
    const CycleCase& c = GetParam();
    ASSERT_TRUE(harness.SetInputText(c.input));
    // Has to be set before CreateSlingshot, which picks the control component by it.
    config.playerControllType = c.scheme;
    const int e = SlingshotExtension::CreateSlingshot(world, *sceneData, config);
    // Frames 0 to 11, enough for the latest event in the table, the launch in frame 10.
    Frames(12);
    EXPECT_EQ(probe->shots, c.shots);
    std::vector<int> loadFrames;
    for (const auto& [frame, queueId] : probe->loads) loadFrames.push_back(frame);
    EXPECT_EQ(loadFrames, c.loadFrames);
    EXPECT_EQ(probe->unlocked, c.unlockedFrames);
    // Consecutive loads with a launch between them are consecutive entries of the two unlocked.
    int previous = -1;
    for (const auto& [frame, queueId] : probe->loads) {
        // The starting entry is not fixed, so either of the two unlocked ones may come first. From
        // then on they must alternate, as (previous + 1) % 2 says.
        EXPECT_TRUE(queueId == 0 || queueId == 1) << queueId;
        if (previous >= 0) {
            EXPECT_EQ(queueId, (previous + 1) % 2);
        }
        previous = queueId;
    }
    const SlingshotControllState state = c.scheme == PlayerControllType::A
                                             ? world.Get<SlingshotControllA>(e).state
                                             : world.Get<SlingshotControllB>(e).state;
    EXPECT_EQ(state, c.endState);
    EXPECT_EQ(line->gameObject().activeSelf(), c.previewShown);
    EXPECT_EQ(marker->gameObject().activeSelf(), c.previewShown);
    // A hidden line may hold any number of points, so the count is checked only when the preview
    // is shown.
    if (c.previewShown) {
        EXPECT_EQ(line->GetCount(), SlingshotExtension::kTrajectoryPointCount);
    }
    EXPECT_TRUE(world.Get<CameraControll>(e).isLock);  // the button is up at the end
}

using State = SlingshotControllState;
using Scheme = PlayerControllType;
// clang-format off
const CycleCase kCycleCases[] = {
    // name                                                    scheme     input                                shots   loads   unlocked       end state        preview
    {"A_tap_while_reloading_returns_to_Idle_without_a_launch", Scheme::A, Tap(0, 0),                           {},     {3},    {1, 2},        State::Idle,      false},
    {"A_reload_event_frame_holds_the_launch_back_one_frame",   Scheme::A, Tap(1, 1),                           {4},    {3, 7}, {2, 3, 4},     State::Idle,      false},
    {"A_tap_launches_by_itself_after_the_minimum_time",        Scheme::A, Tap(4, 4),                           {6},    {3, 9}, {5, 6},        State::Idle,      false},
    {"A_holding_stays_stretched_until_the_release",            Scheme::A, Tap(4, 10),                          {10},   {3},    {5, 6, 7, 8, 9, 10}, State::Idle, false},
    {"B_release_while_reloading_is_ignored",                   Scheme::B, Tap(0, 1) + Tap(5, 5),               {5},    {3, 8}, {0},           State::Stretched, true},
    {"B_release_after_a_launch_waits_for_the_next_load",       Scheme::B, Tap(5, 5) + Tap(7, 7) + Tap(9, 9),   {5, 9}, {3, 8}, {},            State::Stretched, false},
    {"B_first_Idle_lasts_half_a_second",                       Scheme::B, Tap(3, 3),                           {},     {3},    {},            State::Stretched, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Schemes, SlingshotCycleTest, ::testing::ValuesIn(kCycleCases),
                         [](const ::testing::TestParamInfo<CycleCase>& p) {
                             // The name becomes part of the test's name, where gtest takes
                             // letters, digits and underscores only. That is why the names in the
                             // table have no spaces, and they must differ from each other.
                             return std::string(p.param.name);
                         });

TEST_F(SlingshotTest, AControlTypeOtherThanAOrBGivesNoControl) {
    // A value the enum does not name, as a wrong number in the config could give. The slingshot
    // and its camera control are still created, but no control component, so the two taps have no
    // effect.
    config.playerControllType = static_cast<PlayerControllType>(2);
    ASSERT_TRUE(harness.SetInputText(Tap(0, 0) + Tap(5, 5)));
    const int e = SlingshotExtension::CreateSlingshot(world, *sceneData, config);
    Frames(8);
    EXPECT_TRUE(world.Has<Slingshot>(e));
    EXPECT_TRUE(world.Has<CameraControll>(e));
    EXPECT_FALSE(world.Has<SlingshotControllA>(e));
    EXPECT_FALSE(world.Has<SlingshotControllB>(e));
    EXPECT_TRUE(world.Get<Slingshot>(e).needInit);  // nobody set it up: no reload, no load, no launch
    EXPECT_FALSE(world.Has<SlingshotReload>(e));
    EXPECT_TRUE(probe->loads.empty());
    EXPECT_TRUE(probe->shots.empty());
    EXPECT_TRUE(harness.log().Contains("is neither A nor B", engine::LogLevel::Warning));
}

// Pointer down at (500, 500) in frame 0, moved by (dx, dy) pixels in frame 1; 0.1 axis units a pixel.
TEST_F(SlingshotTest, CameraFollowsTheDragWithinTheConfiguredAnglesAndEasesTowardsIt) {
    struct Case {
        const char* name;
        float dxPixels, dyPixels;
        bool locked;
        engine::Vector2 offset;  // expected pitch, yaw
    };
    // At 0.1 units a pixel, 50 pixels are 5 units and turn the camera by 15 degrees, so a unit is
    // worth 3. The long drag would give a yaw of -300 and a pitch of 120, and both stop at 60
    // degrees from the start.
    const Case cases[] = {
        {"yaw follows the horizontal axis", 50, 0, false, {0, 15}},
        {"pitch follows the vertical axis with the opposite sign", 0, 50, false, {-15, 0}},
        {"a long drag stops at the bounds", -1000, -400, false, {60, -60}},
        {"locked: the camera ignores the drag", 1000, 400, true, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Transform* camera = &engine::GameObject::Create("Rig")->transform();
        camera->SetRotation(engine::math::Euler({10, 20, 0}));
        sceneData->cameraTransform = camera;
        const long start = harness.frame();  // script frames count from the harness's start
        // The press and the move fall in different frames, so the move counts as a drag with the
        // button held. The release stays at the same point and adds no movement.
        ASSERT_TRUE(harness.SetInputText(
            "{\"frame\": " + std::to_string(start) + ", \"pointer\": \"down\", \"x\": 500, \"y\": 500}\n" +
            "{\"frame\": " + std::to_string(start + 1) + ", \"pointer\": \"move\", \"x\": " +
            std::to_string(500 + c.dxPixels) + ", \"y\": " + std::to_string(500 + c.dyPixels) + "}\n" +
            "{\"frame\": " + std::to_string(start + 2) + ", \"pointer\": \"up\", \"x\": " +
            std::to_string(500 + c.dxPixels) + ", \"y\": " + std::to_string(500 + c.dyPixels) + "}\n"));
        // A world of its own, so only this entity steers a camera and the earlier cases leave no
        // trace.
        engine::ecs::World w;
        const int e = w.NewEntity();
        CameraControll& control = w.Get<CameraControll>(e);
        control.isLock = c.locked;
        engine::ecs::Systems cameraSystem(w);
        cameraSystem.Add<CameraControllSystem>().Inject(*sceneData);
        cameraSystem.Init();
        // The camera eases towards its target, so it gets 60 frames, 7.5 seconds, to arrive before
        // the rotation is compared.
        for (int i = 0; i < 60; ++i) {
            harness.Step(1);
            cameraSystem.Run();
        }
        EXPECT_NEAR(control.offset.x, c.offset.x, 1e-3f);
        EXPECT_NEAR(control.offset.y, c.offset.y, 1e-3f);
        // The angles the rig had at the start are kept as the base, here 10 and 20, and the offset
        // is added to them: a yaw offset of 15 must end at 35.
        EXPECT_NEAR(control.defaultRotate2.x, 10, 1e-3f);
        EXPECT_NEAR(control.defaultRotate2.y, 20, 1e-3f);
        const engine::Quaternion target = engine::math::Euler({10 + c.offset.x, 20 + c.offset.y, 0});
        // A quaternion and its negative mean the same rotation, so the sign of the product is
        // dropped; 1 means that both agree.
        EXPECT_NEAR(std::abs(glm::dot(camera->rotation(), target)), 1.0f, 1e-5f);
    }
}

TEST_F(SlingshotTest, LoadedItemsFollowTheRubberPointAsTheCameraTurns) {
    const int e = world.NewEntity();
    Slingshot& slingshot = world.Get<Slingshot>(e);
    slingshot.view = view;
    // An offset in the rubber point's own axes: it has to turn with the point, which is why the
    // expected position below multiplies it by the rotation.
    slingshot.rabberOffset = {0, 0, 0.5f};
    std::vector<engine::Transform*> items;
    for (int i = 0; i < 2; ++i) {
        items.push_back(&engine::GameObject::Create("Item")->transform());
        slingshot.projectlineTransforms.emplace_back(items.back());
    }
    // This tag is what makes the update system move the items. The entity has no CameraControll,
    // so the camera system leaves the rotations set below alone.
    world.Get<SlingshotProjectileUpdate>(e);
    for (float yaw : {0.0f, 90.0f, -35.0f}) {
        SCOPED_TRACE(yaw);
        rig->SetRotation(engine::math::Euler({15, yaw, 0}));
        Frames(1);
        const engine::Vector3 expected =
            rubber->position() + rubber->rotation() * engine::Vector3(0, 0, 0.5f);
        for (engine::Transform* item : items) {
            EXPECT_NEAR(glm::length(item->position() - expected), 0.0f, 1e-5f);
            EXPECT_NEAR(std::abs(glm::dot(item->rotation(), rubber->rotation())), 1.0f, 1e-6f);
        }
    }
    // Without the pouch tag nothing is moved.
    world.Del<SlingshotProjectileUpdate>(e);
    // A place the system would never choose, so a single further update would be noticed.
    items[0]->SetPosition({7, 7, 7});
    Frames(1);
    EXPECT_EQ(items[0]->position(), engine::Vector3(7, 7, 7));
}

TEST_F(SlingshotTest, TrajectoryIsBallisticFromTheRubberPointAndTheMarkerTakesTheFirstCrossing) {
    const int e = world.NewEntity();
    Slingshot& slingshot = world.Get<Slingshot>(e);
    slingshot.view = view;
    SlingshotExtension::SetPreviewActive(slingshot, true);
    SlingshotExtension::DrawTrajectory(slingshot);
    ASSERT_EQ(line->GetCount(), 13);
    const engine::Vector3 origin = rubber->position();
    const engine::Vector3 velocity = view->transform().forward() * view->throwForce;
    const engine::Vector3 g = engine::Physics::gravity();
    for (int i = 0; i < 13; ++i) {
        // The points start a little ahead of the rubber point, at 0.1 s, and end at 0.1 + 0.15 *
        // 12 = 1.9 s.
        const float t = 0.1f + 0.15f * static_cast<float>(i);
        // The usual flight formula: start, plus velocity times t, plus half of gravity times t
        // squared.
        EXPECT_NEAR(glm::length(line->GetPoint(i) - (origin + velocity * t + g * (t * t / 2))), 0.0f, 1e-4f)
            << i;
    }
    EXPECT_EQ(line->GetLastPoint(), line->GetPoint(12));
    // Nothing under the path: parked out of sight.
    EXPECT_EQ(marker->position(), engine::Vector3(0, 100, 0));

    // Ground at y = 0 and a block whose top (y = 1) the path comes down through first; the marker
    // lands there, not on the ground further on. A slab on another layer across the path is ignored.
    auto box = [](const char* name, engine::Vector3 position, engine::Vector3 size, int layer) {
        engine::GameObject* object = engine::GameObject::Create(name);
        object->SetLayer(layer);
        object->transform().SetPosition(position);
        object->AddComponent<engine::BoxCollider>()->SetSize(size);
    };
    const float zAt = [&] {
        // The launch is level, so only gravity brings the path down: it falls 2.25 - 1 = 1.25, and
        // t follows from that drop divided by half of gravity.
        const float t = std::sqrt((origin.y - 1) / (-g.y / 2));  // flight time down to y = 1
        return (origin + velocity * t).z;
    }();
    box("Ground", {0, -0.5f, 20}, {100, 1, 100}, 0);
    box("Block", {0, 0.5f, zAt}, {4, 1, 2}, 0);
    box("OtherLayer", {0, origin.y - 0.2f, origin.z + 2}, {4, 0.2f, 1}, 5);  // not on the ground mask
    harness.Step(1);
    SlingshotExtension::DrawTrajectory(slingshot);
    // The height tells the block from the ground, 1 against 0, and is checked closely. The depth
    // may be off by 1, half the block's length, so any point on its top will do.
    EXPECT_NEAR(marker->position().y, 1.0f, 1e-3f);
    EXPECT_NEAR(marker->position().z, zAt, 1.0f);
}

TEST_F(SlingshotTest, DotPreviewOnlyGrowsAndSharesOneRecolourableMaterial) {
    engine::GameObject* dotOriginal = engine::GameObject::Create("Dot");
    dotOriginal->AddComponent<engine::MeshRenderer>();
    // The template must stand on its own, since the object it was made from is destroyed on the
    // next line.
    auto dot = engine::Template::FromObject(*dotOriginal);
    engine::DestroyImmediate(dotOriginal);
    engine::GameObject* object = engine::GameObject::Create("Dots");
    // Kept inactive while the component is set up, so that Awake does not run before the prefab is
    // there.
    object->SetActive(false);
    TrajectoryView* dots = object->AddComponent<TrajectoryView>();
    dots->prefab = engine::AssetRef<engine::Template>("dot", dot);
    object->SetActive(true);  // Awake makes the private material
    dots->SetCount(5);
    // Asking for fewer dots than exist removes none, so five remain and the loop below can check
    // all of them.
    dots->SetCount(3);
    ASSERT_EQ(dots->GetPositionCount(), 5);
    dots->SetColor({1, 0, 0, 1});
    const engine::Vector3 g{0, -10, 0};
    // Start, velocity and gravity, then the time step 0.5 and the first time 0. Dot 4 is at t = 2,
    // which gives height 1 - 5 * 4 = -19 and depth 8.
    dots->SetPositions({{0, 1, 0}, {0, 0, 4}, g}, {0.5f, 0});
    for (int i = 0; i < 5; ++i) {
        engine::Transform* child = object->transform().GetChild(i);
        // Colour was set once, after the dots existed. Finding it on every dot shows that they use
        // one material.
        EXPECT_EQ(child->gameObject().GetComponent<engine::MeshRenderer>()->effectiveMaterial().color,
                  engine::Color(1, 0, 0, 1));
        const float t = 0.5f * static_cast<float>(i);
        EXPECT_NEAR(glm::length(child->position() - engine::Vector3(0, 1 - 5 * t * t, 4 * t)), 0.0f, 1e-4f);
    }
}

using SlingshotSceneTest = gstest::LevelFixture;

// Checks the shipped scenes, not hand-built objects: the references the game code relies on must
// be set in each of them. The pointer checks are fatal because the lines after them dereference,
// so a broken level ends the test and the trace names it.
TEST_F(SlingshotSceneTest, EveryLevelSceneHasASlingshotThatTurnsWithTheCamera) {
    for (int level = 1; level <= 18; ++level) {
        char scene[32];
        // Level numbers have two digits, so level 1 is levels/Level01.
        std::snprintf(scene, sizeof scene, "levels/Level%02d", level);
        SCOPED_TRACE(scene);
        // A new game for each level without scripted input, so that the log and the objects
        // checked below belong to this scene alone.
        StartGame(std::nullopt, 1.0 / 60.0);
        ASSERT_TRUE(harness->LoadScene(scene));
        SceneData* data = engine::FindObjectOfType<SceneData>(true);
        ASSERT_NE(data, nullptr);
        SlingshotView* sling = data->slingshotView.get();
        ASSERT_NE(sling, nullptr);
        ASSERT_NE(data->cameraTransform.get(), nullptr);
        EXPECT_EQ(sling->transform().parent(), data->cameraTransform.get());
        ASSERT_NE(sling->rabberPoint.get(), nullptr);
        ASSERT_NE(sling->trajectoryView.get(), nullptr);
        EXPECT_NE(sling->trajectoryView->lineRenderer.get(), nullptr);
        ASSERT_NE(sling->trajectoryMarker.get(), nullptr);
        EXPECT_FALSE(sling->trajectoryView->gameObject().activeSelf());
        EXPECT_FALSE(sling->trajectoryMarker->gameObject().activeSelf());
        // Layer 0 must be in the mask for the marker to find ground there; other layers may be in
        // it as well.
        EXPECT_NE(sling->trajectotyMarkerGroundMask & 1, 0);
        EXPECT_FALSE(harness->log().Contains("slingshot"));
    }
}

}  // namespace
}  // namespace Client
