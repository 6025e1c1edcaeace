// The slingshot: launch-list stepping, the reload countdown, both control schemes driven by
// scripted pointer input through the slingshot rows of the level pipeline, the camera's clamped
// aim, the pouch, the trajectory preview with its landing marker, and the level scenes' slingshot.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/components/SlingshotComponents.h"
#include "client/config/Config.h"
#include "client/config/SceneData.h"
#include "client/services/PlayerSaves.h"
#include "client/services/ads/RegisterAdsTypes.h"
#include "client/systems/CameraControllSystem.h"
#include "client/systems/SlingshotControllASystem.h"
#include "client/systems/SlingshotControllBSystem.h"
#include "client/systems/SlingshotExtension.h"
#include "client/systems/SlingshotProjectileUpdateSystem.h"
#include "client/systems/SlingshotReloadSystem.h"
#include "engine/app/TestHarness.h"
#include "engine/core/Time.h"
#include "engine/ecs/Ecs.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/sdk/runtime/SdkModule.h"

namespace Client {
namespace {

struct Probe {
    int frame = 0;
    std::map<int, int> loads;  // frame -> queueId asked for
    std::vector<int> shots;    // frames with a launch
};

// Sees the shot cycle's commands at the point of the pipeline where loading and launching run.
class ProbeSystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_loads);
        v(_shots);
        v(_probe);
    }
    void Run() override {
        for (auto e : *_loads) _probe->loads[_probe->frame] = _loads->Get1(e).queueId;
        for (int i = 0; i < _shots->Count(); ++i) _probe->shots.push_back(_probe->frame);
        ++_probe->frame;
    }

private:
    engine::ecs::Filter<engine::ecs::Inc<SlingshotCreateProjectileCmd>>* _loads = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<SlingshotShotCmd>>* _shots = nullptr;
    Probe* _probe = nullptr;
};

// A press and a release of the primary pointer in the given frames.
std::string Tap(int down, int up) {
    return "{\"frame\": " + std::to_string(down) + ", \"pointer\": \"down\", \"x\": 100, \"y\": 100}\n" +
           "{\"frame\": " + std::to_string(up) + ", \"pointer\": \"up\", \"x\": 100, \"y\": 100}\n";
}

class SlingshotTest : public ::testing::Test {
protected:
    static constexpr double kDt = 0.125;  // exact in binary, so time sums compare exactly

    static bool RegisterModules() {
        engine::physics::RegisterPhysicsModule();
        return true;
    }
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
    std::unique_ptr<engine::ecs::Systems> systems;

    void SetUp() override {
        for (int i = 0; i < 3; ++i) experience->lockItems.emplace_back("item", std::make_shared<PlayerLockItemConfig>());
        config.playerExperience = engine::AssetRef<PlayerExperienceConfig>("experience", experience);
        saves.openUnitsCount = 2;

        engine::GameObject* slingshot = engine::GameObject::Create("Slingshot");
        slingshot->transform().SetParent(rig, false);
        slingshot->transform().SetLocalPosition({0, 0.5f, 1});
        view = slingshot->AddComponent<SlingshotView>();
        view->cooldownDuration = 0.3f;
        view->stretchedStateDurationMin = 0.25f;
        rubber = &engine::GameObject::Create("RubberPoint")->transform();
        rubber->SetParent(&slingshot->transform(), false);
        rubber->SetLocalPosition({0, 1.75f, -0.35f});
        engine::GameObject* lineObject = engine::GameObject::Create("TrajectoryLine");
        line = lineObject->AddComponent<TrajectoryLine>();
        line->lineRenderer = lineObject->AddComponent<engine::LineRenderer>();
        lineObject->SetActive(false);
        marker = &engine::GameObject::Create("Marker")->transform();
        marker->gameObject().SetActive(false);
        view->rabberPoint = rubber;
        view->trajectoryView = line;
        view->trajectoryMarker = marker;
        view->trajectotyMarkerGroundMask = 1;
        sceneData->slingshotView = view;
        sceneData->cameraTransform = rig;
    }

    // The slingshot rows of the level pipeline with their removal steps.
    void Build() {
        systems = std::make_unique<engine::ecs::Systems>(world);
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
        if (!systems) Build();
        for (int i = 0; i < count; ++i) {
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
        for (int i = 0; i < c.lockItems; ++i) list.lockItems.emplace_back("item", std::make_shared<PlayerLockItemConfig>());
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
    for (const Case& c : {Case{0.5f, 0.75f, true}, Case{0.5f, 0.5f, false}, Case{0.25f, 0.125f, false}}) {
        SCOPED_TRACE(std::to_string(c.timer) + " - " + std::to_string(c.dt));
        const int e = world.NewEntity();
        world.Get<Slingshot>(e);
        world.Get<SlingshotReload>(e).Init(c.timer);
        EXPECT_FLOAT_EQ(SlingshotExtension::GetCooldown(world, e), c.timer);
        EXPECT_FALSE(SlingshotExtension::IsCharged(world, e));
        engine::ecs::Systems reload(world);
        reload.Add<SlingshotReloadSystem>();
        reload.Init();
        engine::Time::BeginFrame(c.dt);
        reload.Run();
        EXPECT_EQ(world.Has<SlingshotReloadEvent>(e), c.ends);
        EXPECT_EQ(SlingshotExtension::IsCharged(world, e), c.ends);
        EXPECT_FLOAT_EQ(SlingshotExtension::GetCooldown(world, e), c.ends ? 0.0f : c.timer - c.dt);
        world.DestroyEntity(e);
    }
}

// Cooldown 0.3 s and 0.125 s frames: the first reload ends in frame 2, its load is asked for in
// frame 3; after a launch in frame f the next load comes in frame f + 3.
struct CycleCase {
    const char* name;
    PlayerControllType scheme;
    std::string input;
    std::vector<int> shots;
    std::vector<int> loadFrames;
    SlingshotControllState endState;
    bool previewShown;  // trajectory line and marker after the last frame
};

class SlingshotCycleTest : public SlingshotTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(SlingshotCycleTest, ScriptedPointerDrivesLoadsAndLaunches) {
    const CycleCase& c = GetParam();
    ASSERT_TRUE(harness.SetInputText(c.input));
    config.playerControllType = c.scheme;
    const int e = SlingshotExtension::CreateSlingshot(world, *sceneData, config);
    Frames(12);
    EXPECT_EQ(probe->shots, c.shots);
    std::vector<int> loadFrames;
    for (const auto& [frame, queueId] : probe->loads) loadFrames.push_back(frame);
    EXPECT_EQ(loadFrames, c.loadFrames);
    // Consecutive loads with a launch between them are consecutive entries of the two unlocked.
    int previous = -1;
    for (const auto& [frame, queueId] : probe->loads) {
        EXPECT_TRUE(queueId == 0 || queueId == 1) << queueId;
        if (previous >= 0) {
            EXPECT_EQ(queueId, (previous + 1) % 2);
        }
        previous = queueId;
    }
    const SlingshotControllState state = c.scheme == PlayerControllType::A ? world.Get<SlingshotControllA>(e).state
                                                                           : world.Get<SlingshotControllB>(e).state;
    EXPECT_EQ(state, c.endState);
    EXPECT_EQ(line->gameObject().activeSelf(), c.previewShown);
    EXPECT_EQ(marker->gameObject().activeSelf(), c.previewShown);
    if (c.previewShown) {
        EXPECT_EQ(line->GetCount(), SlingshotExtension::kTrajectoryPointCount);
    }
    EXPECT_TRUE(world.Get<CameraControll>(e).isLock);  // the button is up at the end
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, SlingshotCycleTest,
    ::testing::Values(
        CycleCase{"A_tap_while_reloading_returns_to_Idle_without_a_launch", PlayerControllType::A,
                  Tap(0, 0), {}, {3}, SlingshotControllState::Idle, false},
        CycleCase{"A_reload_event_frame_holds_the_launch_back_one_frame", PlayerControllType::A,
                  Tap(1, 1), {4}, {3, 7}, SlingshotControllState::Idle, false},
        CycleCase{"A_tap_launches_by_itself_after_the_minimum_time", PlayerControllType::A,
                  Tap(4, 4), {6}, {3, 9}, SlingshotControllState::Idle, false},
        CycleCase{"A_holding_stays_stretched_until_the_release", PlayerControllType::A,
                  Tap(4, 10), {10}, {3}, SlingshotControllState::Idle, false},
        CycleCase{"B_release_while_reloading_is_ignored", PlayerControllType::B,
                  Tap(0, 1) + Tap(5, 5), {5}, {3, 8},
                  SlingshotControllState::Stretched, true},
        CycleCase{"B_release_after_a_launch_waits_for_the_next_load", PlayerControllType::B,
                  Tap(5, 5) + Tap(7, 7) + Tap(9, 9), {5, 9},
                  {3, 8}, SlingshotControllState::Stretched, false},
        CycleCase{"B_first_Idle_lasts_half_a_second", PlayerControllType::B, Tap(3, 3), {}, {3},
                  SlingshotControllState::Stretched, true}),
    [](const ::testing::TestParamInfo<CycleCase>& p) { return std::string(p.param.name); });

TEST_F(SlingshotTest, AControlTypeOtherThanAOrBGivesNoControl) {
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

}  // namespace
}  // namespace Client
