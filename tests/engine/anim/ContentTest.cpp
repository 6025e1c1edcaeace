// The shipped skeletons, clips and controllers: every bone a clip names exists, the attack
// clips land one blow per swing, and the feet stay on the ground where the figure stands.
#include <gtest/gtest.h>

#include "engine/anim/AnimationModule.h"
#include "engine/anim/Animator.h"
#include "engine/anim/IAnimationEventReceiver.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/Material.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/scene/Template.h"

using namespace engine;

namespace {

struct Hits final : Behaviour, IAnimationEventReceiver {
    int attacks = 0;
    void OnAnimationEvent(const AnimationEvent& e) override { attacks += e.functionName == "OnAttack"; }
};

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The templates carry renderers and bodies; their types come with these modules.
        Material::RegisterAssetKind();
        physics::RegisterPhysicsModule();
        RegisterAnimationModule();
    }
    void TearDown() override {
        SceneRuntime::Reset();
        EngineModules::Clear();
    }
    // Instantiates a template and gives it an animator with `controller` (unless it has one).
    Animator* Spawn(const char* templatePath, const char* controller) {
        auto t = Assets::Load<Template>(templatePath);
        GameObject* go = Instantiate(*t);
        auto* a = go->GetComponent<Animator>();
        if (!a) a = go->AddComponent<Animator>();
        if (controller) a->SetController(Assets::Load<AnimatorController>(controller));
        a->SetEnabled(true);
        return a;
    }
    // Height of the lower sole of the two feet (ankle bone minus the foot's thickness).
    static float SoleHeight(Animator& a) {
        const float l = a.GetBoneTransform(HumanBodyBones::LeftFoot)->position().y;
        const float r = a.GetBoneTransform(HumanBodyBones::RightFoot)->position().y;
        return std::min(l, r) - 0.07f;
    }
};

}  // namespace

TEST_F(ContentTest, EveryControllerBindsToItsSkeletonAndPlaysEveryState) {
    struct Case {
        const char* templ;
        const char* controller;
    } cases[] = {
        {"characters/Mannequin.json", "anim/Melee.controller.json"},
        {"characters/Mannequin.json", "anim/Bow.controller.json"},
        {"characters/Mannequin.json", "anim/Bard.controller.json"},
        {"characters/MannequinRagdoll.json", nullptr},
        {"characters/Mount.json", nullptr},
    };
    for (const auto& c : cases) {
        ScopedLogCapture capture;
        Animator* a = Spawn(c.templ, c.controller);
        ASSERT_TRUE(a->controller) << c.templ;
        for (const auto& st : a->controller->layers[0].states) {
            EXPECT_TRUE(st.clip) << st.name;
            a->Play(st.name);
            for (int i = 0; i < 40; ++i) a->Step(1 / 15.0f);
        }
        for (const auto& line : capture->Lines())
            EXPECT_NE(line.level, LogLevel::Error) << c.templ << ": " << line.text;
        for (const auto& line : capture->Lines())
            EXPECT_NE(line.level, LogLevel::Warning) << c.templ << ": " << line.text;
    }
}

TEST_F(ContentTest, AttackClipsLandOneBlowPerSwing) {
    for (const char* controller : {"anim/Melee.controller.json", "anim/Bow.controller.json"}) {
        Animator* a = Spawn("characters/Mannequin.json", controller);
        auto* hits = a->gameObject().AddComponent<Hits>();
        a->SetBool("isAttack", true);
        a->Step(0);
        for (int i = 0; i < 30; ++i) a->Step(0.05f);  // into the attack loop
        const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo();
        ASSERT_TRUE(info.IsName("Attack")) << controller;
        const int before = hits->attacks;
        const float start = info.normalizedTime;
        for (int i = 0; i < 200; ++i) a->Step(0.037f);
        const float end = a->GetCurrentAnimatorStateInfo().normalizedTime;
        // One OnAttack per pass through the clip: the count matches the loops played, +-1 for
        // where the window starts and ends within a swing.
        EXPECT_NEAR(hits->attacks - before, end - start, 1.0f) << controller;
        a->SetBool("isAttack", false);
        a->Step(0);     // the fade out starts
        a->Step(0.5f);  // and is over
        EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Idle")) << controller;
    }
}

TEST_F(ContentTest, StandingClipsKeepTheFeetOnTheGround) {
    struct Case {
        const char* controller;
        const char* state;
    } cases[] = {
        {"anim/Melee.controller.json", "Idle"},     {"anim/Melee.controller.json", "Walk"},
        {"anim/Melee.controller.json", "Attack"},   {"anim/Bow.controller.json", "Attack"},
        {"anim/Bard.controller.json", "PlayMusic"},
    };
    for (const auto& c : cases) {
        Animator* a = Spawn("characters/Mannequin.json", c.controller);
        a->Play(c.state);
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 120; ++i) {
            a->Step(1 / 60.0f);
            const float h = SoleHeight(*a);
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
        EXPECT_GT(lo, -0.05f) << c.controller << " " << c.state << ": a foot sinks into the ground";
        EXPECT_LT(hi, 0.05f) << c.controller << " " << c.state << ": both feet leave the ground";
        DestroyImmediate(&a->gameObject());
    }
}
