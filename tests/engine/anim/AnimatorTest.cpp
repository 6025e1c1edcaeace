/*
 * Runs the Animator component on a small Rig/Hips/Spine hierarchy and checks what reaches the
 * scene: bone transforms, events, log messages and the module's choice of which animators to step
 * or write. SetController binds the controller's bone paths to the transforms below the animator's
 * object, and Step then advances time, writes bones and delivers events. Most tests call Step
 * themselves; the module tests register AnimationModule first, because it knows only animators
 * created after it, and let Animate do the stepping. Module registry and viewer source are static
 * state shared between tests, so these tests clear the registry before they start.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimationModule.h"
#include "engine/anim/Animator.h"
#include "engine/anim/IAnimationEventReceiver.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneRuntime.h"
#include "tests/engine/anim/AnimTestUtil.h"

using namespace engine;
using gstest::PitchDegrees;

namespace {

// Records event names in order of arrival, so a test can check count and order together. Being a
// Behaviour, it can be disabled, which must stop delivery.
struct EventCounter final : Behaviour, IAnimationEventReceiver {
    std::vector<std::string> names;
    void OnAnimationEvent(const AnimationEvent& e) override { names.push_back(e.functionName); }
};

// Rig/Hips/Spine with an animator whose clip also names a bone that is not there.
const nlohmann::json kRigController = nlohmann::json::parse(R"({
  "parameters": [ {"name": "go", "type": "trigger"} ],
  "avatar": { "humanBones": { "Hips": "Hips", "Spine": "Hips/Spine", "Head": "Hips/Spine/Head" } },
  "layers": [ { "states": [
    { "name": "Pose", "clip": {
        "length": 1, "loop": true, "interpolation": "linear",
        "curves": [ {"path": "Hips", "position": [{"time": 0, "value": [0, 1, 0]}, {"time": 1, "value": [0, 2, 0]}]},
                    {"path": "Hips/Spine", "rotation": [{"time": 0, "euler": [0, 0, 0]}, {"time": 1, "euler": [60, 0, 0]}]},
                    {"path": "Hips/Tail", "rotation": [{"time": 0, "euler": [10, 0, 0]}]} ],
        "events": [ {"time": 0.5, "functionName": "Strike"} ] },
      "transitions": [ { "to": "Other", "duration": 0, "conditions": [ {"parameter": "go"} ] } ] },
    { "name": "Other" } ] } ] })");

// Builds the rig and a bare Animator. Each test calls SetController itself, since binding is what
// logs the missing bones and a test may want its own log capture in place first.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto built = gstest::MakeController(kRigController, {}, "anim/Rig.controller.json");
        // The missing Tail and Head are no errors at this point: paths are compared with real
        // transforms only when an Animator binds the controller.
        ASSERT_TRUE(built.errors.empty()) << built.errors.front();
        controller = built.controller;
        rig = GameObject::Create("Rig");
        hips = GameObject::Create("Hips");
        hips->transform().SetParent(&rig->transform(), false);
        spine = GameObject::Create("Spine");
        spine->transform().SetParent(&hips->transform(), false);
        // A non-zero offset, so a write to a channel that no clip animates would show up as a
        // changed position.
        spine->transform().SetLocalPosition({0, 0.3f, 0});
        animator = rig->AddComponent<Animator>();
    }
    void TearDown() override { SceneRuntime::Reset(); }

    // Constructed with the fixture, so it is active before SetUp and through the whole test. A
    // capture declared inside a test nests within it.
    ScopedLogCapture quiet;  // the rig's missing bones are reported on every bind
    std::shared_ptr<AnimatorController> controller;
    // Raw pointers that the fixture does not delete; a test may destroy an object early, and
    // TearDown resets the scene runtime.
    GameObject *rig = nullptr, *hips = nullptr, *spine = nullptr;
    Animator* animator = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, DrivesTheBonesItFindsAndNamesTheOneItDoesNot) {
    ScopedLogCapture capture;
    animator->SetController(controller);
    EXPECT_TRUE(
        capture->Contains("Animator: clip 'anim/Rig.controller.json#/layers/0/states/0/clip' (controller "
                          "'anim/Rig.controller.json') "
                          "animates bone 'Hips/Tail', which is not below 'Rig'",
                          LogLevel::Error));
    // Halfway through the linear 1 s clip: the hips go from 1 to 2 and stand at 1.5, the spine
    // turns from 0 to 60 and stands at 30. The missing Tail must not stop the other curves.
    animator->Step(0.5f);
    EXPECT_NEAR(hips->transform().localPosition().y, 1.5f, 1e-4f);
    EXPECT_NEAR(PitchDegrees(spine->transform().localRotation()), 30, 0.05f);
    // Channels no clip animates keep what they had: Spine's position is not touched.
    EXPECT_NEAR(spine->transform().localPosition().y, 0.3f, 1e-6f);
}

TEST_F(AnimatorTest, HumanBoneMapFindsBonesThroughTheAvatar) {
    ScopedLogCapture capture;
    animator->SetController(controller);
    EXPECT_TRUE(animator->isHuman());
    // The avatar maps a human bone to a path, and the path must then resolve below the rig. A
    // failure at either stage gives null, but the log message is checked only for Head, which is
    // mapped and not found.
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Hips), &hips->transform());
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Spine), &spine->transform());
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Head), nullptr);      // mapped, but not in the rig
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::LeftFoot), nullptr);  // not mapped
    EXPECT_TRUE(
        capture->Contains("maps Head to 'Hips/Spine/Head', which is not below 'Rig'", LogLevel::Error));

    // A destroyed bone turns into null rather than a dangling pointer.
    DestroyImmediate(spine);
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Spine), nullptr);
    animator->Step(0.1f);  // and stepping with it gone is fine
}

TEST_F(AnimatorTest, EventsReachEnabledReceiversOfTheAnimatorsObject) {
    animator->SetController(controller);
    auto* on = rig->AddComponent<EventCounter>();
    auto* off = rig->AddComponent<EventCounter>();
    off->SetEnabled(false);
    // Sits on a child of the animator's object: events are not passed down the hierarchy.
    auto* elsewhere = hips->AddComponent<EventCounter>();
    for (int i = 0; i < 25; ++i) animator->Step(0.1f);  // 2.5 s: passes 0.5, 1.5 and 2.5
    EXPECT_EQ(on->names, (std::vector<std::string>{"Strike", "Strike", "Strike"}));
    EXPECT_TRUE(off->names.empty());
    EXPECT_TRUE(elsewhere->names.empty());
}

TEST_F(AnimatorTest, UnknownStatesAndParametersAreReportedOnceAndChangeNothing) {
    ScopedLogCapture capture;
    animator->SetController(controller);
    // The failed Play is reported from the call itself, with no Step needed, and leaves the
    // current state alone.
    animator->Play("Missing");
    EXPECT_TRUE(
        capture->Contains("Animator: controller 'anim/Rig.controller.json' has no state 'Missing' in layer 0",
                          LogLevel::Error));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Pose"));

    animator->SetBool("isWalk", true);
    animator->SetBool("isWalk", true);
    // Two calls with the same unknown name give one message. The next call uses another name and
    // raises the count to 2, so reports are held back per name and not after the first one
    // overall.
    EXPECT_EQ(capture->Count("has no bool parameter"), 1);
    animator->SetBool("go", true);  // a trigger is not a bool
    EXPECT_EQ(capture->Count("has no bool parameter"), 2);

    animator->SetTrigger("go");
    animator->Step(0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Other"));
}

TEST_F(AnimatorTest, ModuleStepsOnlyActiveEnabledAnimators) {
    EngineModules::Clear();
    RegisterAnimationModule();
    auto* module = EngineModules::Get<AnimationModule>();
    ASSERT_NE(module, nullptr);
    // Objects made before the module existed are not known to it; a new one is.
    GameObject* other = GameObject::Create("Other");
    auto* second = other->AddComponent<Animator>();
    second->SetController(controller);
    // The fixture's animator was created before the module and is not counted.
    EXPECT_EQ(module->animatorCount(), 1);
    module->Animate();  // no frame time outside the app loop: a zero step
    EXPECT_TRUE(second->GetCurrentAnimatorStateInfo().IsName("Pose"));
    // Set before disabling and never set again: the trigger has to survive the disabled frame and
    // is taken by the first Animate after re-enabling, even though that is a zero step.
    second->SetTrigger("go");
    second->SetEnabled(false);
    module->Animate();
    EXPECT_TRUE(second->GetCurrentAnimatorStateInfo().IsName("Pose"));  // disabled: not stepped
    second->SetEnabled(true);
    module->Animate();
    EXPECT_TRUE(second->GetCurrentAnimatorStateInfo().IsName("Other"));
    DestroyImmediate(other);
    // Runs once more after the destruction, to check that the module no longer reaches for the
    // destroyed animator.
    module->Animate();
    EXPECT_EQ(module->animatorCount(), 0);
    // The registry is static, so a module left in it would carry over into later tests.
    EngineModules::Clear();
}

namespace {
// Where the hips stood when each event arrived.
struct HipsAtEvent final : Behaviour, IAnimationEventReceiver {
    // Must be set before the first event arrives, as the handler dereferences it without a check.
    Transform* hips = nullptr;
    std::vector<float> heights;
    void OnAnimationEvent(const AnimationEvent&) override { heights.push_back(hips->localPosition().y); }
};
}  // namespace

// Steps that skip the pose write leave the bones behind; steps with events, RefreshPose, Play and
// disabling all put them exactly where an animator writing every step has them.
TEST_F(AnimatorTest, ThinnedPoseWritesCatchUpExactly) {
    // The twin writes its pose on each step and serves as the reference. Both animators get the
    // same step lengths and calls, so a difference in the bones can come only from skipped writes.
    animator->SetController(controller);
    GameObject* twinRig = GameObject::Create("Rig");
    GameObject* twinHips = GameObject::Create("Hips");
    twinHips->transform().SetParent(&twinRig->transform(), false);
    GameObject* twinSpine = GameObject::Create("Spine");
    twinSpine->transform().SetParent(&twinHips->transform(), false);
    auto* twin = twinRig->AddComponent<Animator>();
    twin->SetController(controller);
    auto* heard = rig->AddComponent<HipsAtEvent>();
    heard->hips = &hips->transform();
    auto* twinHeard = twinRig->AddComponent<HipsAtEvent>();
    twinHeard->hips = &twinHips->transform();
    // Compares exactly, without tolerance, and only the two channels that both the clip and the
    // rig have. The twin's spine lacks the 0.3 offset, which does not matter because its position
    // is not compared.
    auto same = [&] {
        return hips->transform().localPosition() == twinHips->transform().localPosition() &&
               spine->transform().localRotation() == twinSpine->transform().localRotation();
    };
    for (int i = 0; i < 7; ++i) {  // 0.7 s, past the event at 0.5
        // Passing false lets the animator skip writing the bones while time still advances. The
        // step that passes 0.5 writes anyway, so that a receiver sees the hips where the event
        // found them.
        animator->Step(0.1f, false);
        twin->Step(0.1f);
    }
    EXPECT_EQ(heard->heights, twinHeard->heights) << "an event step writes its pose first";
    ASSERT_EQ(heard->heights.size(), 1u);
    EXPECT_TRUE(animator->poseStale());
    EXPECT_FALSE(same());
    // Writes the pose for the time already reached and does not advance it; otherwise the bones
    // would run ahead of the twin's.
    animator->RefreshPose();
    EXPECT_TRUE(same());
    EXPECT_FALSE(animator->poseStale());

    animator->Step(0.1f, false);
    twin->Step(0.1f);
    // The bones lag behind at this point. The switch must first write the last pose of "Pose",
    // because afterwards that state is gone and RefreshPose could not bring it back.
    animator->Play("Other");
    twin->Play("Other");
    EXPECT_TRUE(same()) << "Play leaves the bones in the pose of the state it leaves";

    animator->Play("Pose", 0, 0.3f);
    twin->Play("Pose", 0, 0.3f);
    // Goes from 0.3 to 0.4 and stays short of the event at 0.5, so nothing but the disabling can
    // cause the write.
    animator->Step(0.1f, false);
    twin->Step(0.1f);
    animator->SetEnabled(false);
    EXPECT_TRUE(same()) << "disabling catches up";
}

TEST_F(AnimatorTest, ModuleThinsOnlyFarAnimatorsThatMayBeCulled) {
    EngineModules::Clear();
    RegisterAnimationModule();
    auto* module = EngineModules::Get<AnimationModule>();
    struct Case {
        const char* what;
        AnimatorCullingMode mode;
        Vector3 at;
        bool thinned;
    };
    // Thinning needs both a culling mode that allows it and a place that is far away or out of
    // view. The last case is only about 10 units away, but nearly 79 degrees off the forward axis.
    const Case cases[] = {
        {"far, may be culled", AnimatorCullingMode::CullUpdateTransforms, {0, 0, 100}, true},
        {"far behind, culled completely", AnimatorCullingMode::CullCompletely, {0, 0, -100}, true},
        {"far, always animates", AnimatorCullingMode::AlwaysAnimate, {0, 0, 100}, false},
        {"near, may be culled", AnimatorCullingMode::CullUpdateTransforms, {0, 0, 5}, false},
        {"near but off to the side", AnimatorCullingMode::CullUpdateTransforms, {10, 0, 2}, true},
    };
    std::vector<Animator*> animators;
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create(c.what);
        go->transform().SetPosition(c.at);
        auto* a = go->AddComponent<Animator>();
        a->SetController(controller);
        a->cullingMode = c.mode;
        animators.push_back(a);
    }
    // Puts the viewer at the origin looking along +Z, which gives the positions in the table their
    // meaning.
    AnimationModule::SetViewerSource([](AnimationViewer& v) {
        v.position = Vector3(0.0f);
        v.forward = Vector3(0, 0, 1);
        return true;
    });
    std::vector<int> staleFrames(animators.size(), 0);
    // Each Animate is a zero step here, so poseStale reports a skipped write even though the pose
    // itself has not moved. A run of kHiddenInterval frames is long enough to include at least one
    // write for each thinned animator.
    for (int frame = 0; frame < int(AnimationModule::kHiddenInterval); ++frame) {
        module->Animate();
        for (size_t i = 0; i < animators.size(); ++i) staleFrames[i] += animators[i]->poseStale() ? 1 : 0;
    }
    // The source is static and would otherwise go on supplying this viewer after the test.
    AnimationModule::SetViewerSource(nullptr);
    for (size_t i = 0; i < animators.size(); ++i) {
        if (cases[i].thinned) {
            // Both bounds matter: above 0 shows that writes are skipped, below the interval shows
            // that they do not stop altogether.
            EXPECT_GT(staleFrames[i], 0) << cases[i].what;
            EXPECT_LT(staleFrames[i], int(AnimationModule::kHiddenInterval))
                << cases[i].what << ": still written now and then";
        } else {
            EXPECT_EQ(staleFrames[i], 0) << cases[i].what;
        }
    }
}

TEST_F(AnimatorTest, ModuleJudgesDistanceFromTheCurrentRootOfTheTree) {
    EngineModules::Clear();
    RegisterAnimationModule();
    auto* module = EngineModules::Get<AnimationModule>();
    GameObject* nearRoot = GameObject::Create("Near");
    GameObject* farRoot = GameObject::Create("Far");
    farRoot->transform().SetPosition({0, 0, 100});
    GameObject* unit = GameObject::Create("Unit");  // after the module, which then knows its animator
    unit->transform().SetParent(&nearRoot->transform(), false);
    auto* unitAnimator = unit->AddComponent<Animator>();
    unitAnimator->SetController(controller);
    unitAnimator->cullingMode = AnimatorCullingMode::CullUpdateTransforms;
    AnimationModule::SetViewerSource([](AnimationViewer& v) {
        v.position = Vector3(0.0f);
        v.forward = Vector3(0, 0, 1);
        return true;
    });
    // Staleness is read after each Animate, so a result of 0 means that the bones were written in
    // every frame, including the first one after a change of parent.
    auto staleFrames = [&] {
        int stale = 0;
        for (unsigned frame = 0; frame < AnimationModule::kHiddenInterval; ++frame) {
            module->Animate();
            stale += unitAnimator->poseStale() ? 1 : 0;
        }
        return stale;
    };
    EXPECT_EQ(staleFrames(), 0) << "under the near root";
    // Only the parent changes; the animator and its controller stay the same. A root remembered
    // from creation would still be the near one and would give 0 here.
    unit->transform().SetParent(&farRoot->transform(), false);
    EXPECT_GT(staleFrames(), 0) << "moved under the far root";
    unit->transform().SetParent(&nearRoot->transform(), false);
    EXPECT_EQ(staleFrames(), 0) << "back under the near root";
    AnimationModule::SetViewerSource(nullptr);
}

TEST_F(AnimatorTest, BonesAStateDoesNotAnimateReturnToRestAfterAnother) {
    // "Bend" turns the spine and lifts the hips, "Lift" only moves the hips: after Bend, Lift
    // shows the spine at rest again, also when it is reached through a cross-fade.
    const auto built = gstest::MakeController(nlohmann::json::parse(R"({
      "layers": [ { "states": [
        { "name": "Bend", "clip": { "length": 1, "loop": true, "interpolation": "linear",
            "curves": [ {"path": "Hips/Spine", "rotation": [{"time": 0, "euler": [40, 0, 0]}, {"time": 1, "euler": [80, 0, 0]}]},
                        {"path": "Hips", "position": [{"time": 0, "value": [0, 2, 0]}]} ] } },
        { "name": "Lift", "clip": { "length": 1, "loop": true,
            "curves": [ {"path": "Hips", "position": [{"time": 0, "value": [0, 3, 0]}]} ] } } ] } ] })"),
                                              {}, "anim/Lift.controller.json");
    ASSERT_TRUE(built.errors.empty()) << built.errors.front();
    // Taken before the controller is bound or stepped, so it is the rig's own rotation and not one
    // written by a clip.
    const Quaternion restSpine = spine->transform().localRotation();
    animator->SetController(built.controller);
    // The second pass plays Bend again, so the cross-fade also starts from a turned spine.
    for (const bool fade : {false, true}) {
        animator->Play("Bend");
        animator->Step(0.25f);
        // Guards the final check: at 0.25 s Bend holds the spine near 50 degrees, and without that
        // turn a return to rest would prove nothing.
        ASSERT_NE(spine->transform().localRotation(), restSpine);
        if (fade) {
            animator->CrossFadeInFixedTime("Lift", 0.1f);
            // Three steps make 0.15 s, more than the 0.1 s fade, so Lift stands alone and the
            // exact comparisons below hold.
            for (int i = 0; i < 3; ++i) animator->Step(0.05f);
        } else {
            animator->Play("Lift");
            animator->Step(0.05f);
        }
        EXPECT_EQ(spine->transform().localRotation(), restSpine) << (fade ? "cross-fade" : "play");
        EXPECT_EQ(hips->transform().localPosition(), Vector3(0, 3, 0)) << (fade ? "cross-fade" : "play");
    }
}
