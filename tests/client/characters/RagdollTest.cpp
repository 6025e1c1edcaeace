// Ragdoll bodies: the puppet / stand-up / animated course of a get-up body with the clip chosen
// from how it lies, the blend timing, the wrapper's forwarding, the creation checks, and the
// pose-blending body's recording rules and stand-up without a navmesh.
#include "client/view/CharacterRagdoll.h"
#include "client/view/CharacterRagdoll2.h"
#include "client/view/CharacterRagdollWrapper.h"
#include "engine/core/Log.h"
#include "tests/client/characters/CharactersFixture.h"

namespace Client {
namespace {

// Drives ragdoll bodies through their states, either with hand-picked Tick steps, where exact
// timing matters, or by running the harness. A get-up body goes from Animated to Puppet, where its
// bones are dynamic and its animator is off, then through StandUp back to Animated with kinematic
// bones. Body instantiates a new ragdoll on every call. AllKinematic also demands that collision
// detection is the opposite of the kinematic flag, and it returns true for an empty bone list. The
// pose-blending body has its own fixture further down, built by hand from a single bone.
class RagdollTest : public gstest::CharactersFixture {
protected:
    CharacterRagdollWrapper& Body(engine::Vector3 at = {0, 0, 0}) {
        auto t = Load("characters/game/SoldierRagdoll.json");
        return *engine::Instantiate(*t, at, engine::math::Identity())
                    ->GetComponent<CharacterRagdollWrapper>();
    }
    static bool AllKinematic(const CharacterRagdoll& r, bool kinematic) {
        for (const auto& rb : r.rbBones)
            if (rb->isKinematic() != kinematic || rb->detectCollisions() == kinematic) return false;
        return true;
    }
    static engine::Transform& Hips(CharacterRagdoll& r) { return *r.hipsForward->parent(); }
};

TEST_F(RagdollTest, StandsUpWithTheClipForHowItLiesAndBlendsOverItsDuration) {
    struct Case {
        float hipsPitch;  // degrees about X: -90 turns the hips' forward up (on the back)
        bool onSpine;
        const char* clip;
    };
    for (const Case c : {Case{-90, true, "GetUpOfBack"}, Case{90, false, "GetUpOfFront"}}) {
        SCOPED_TRACE(c.clip);
        CharacterRagdoll& r = *Body().ragdoll1;
        EXPECT_EQ(r.state(), CharacterRagdoll::State::Animated);
        EXPECT_TRUE(AllKinematic(r, true));

        r.SetStatePuppet();
        EXPECT_EQ(r.state(), CharacterRagdoll::State::Puppet);
        EXPECT_TRUE(AllKinematic(r, false));
        // An enabled animator would pose the same bones that physics is now moving.
        EXPECT_FALSE(r.animator->enabled());

        // The yaw of 30 must not affect the answer; only the pitch differs between the two cases.
        Hips(r).SetRotation(engine::math::Euler({c.hipsPitch, 30, 0}));
        EXPECT_EQ(r.IsLiesOnSpine(), c.onSpine);
        r.SetStateStandUp();
        r.Tick(0.02f);  // step 0: the fallen pose is taken, physics off, the clip starts
        EXPECT_EQ(r.state(), CharacterRagdoll::State::StandUp);
        EXPECT_TRUE(AllKinematic(r, true));
        EXPECT_TRUE(r.animator->enabled());
        EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo(0).IsName(c.clip));

        r.Tick(0.5f);
        // The first step's 0.02 s is not counted: the weight is 0.5 here, not 0.52.
        EXPECT_FLOAT_EQ(r.blendWeight(), 0.5f);
        r.Tick(0.5f);
        EXPECT_EQ(r.state(), CharacterRagdoll::State::StandUp);  // exactly the duration: not yet
        // The blend ends only once its time exceeds the duration: 0.5 + 0.5 equals 1 and stays in
        // StandUp, and another sixtieth of a second passes it.
        r.Tick(1.0f / 60);
        EXPECT_EQ(r.state(), CharacterRagdoll::State::Animated);
    }
}

TEST_F(RagdollTest, StandingUpInTheRunningEngineKeepsTheHipsWhereTheBodyLay) {
    CharacterRagdollWrapper& body = Body({4, 0, -2});
    CharacterRagdoll& r = *body.ragdoll1;
    body.SetStatePuppet();
    // The hips are put more than two units from the root across the ground, so a body that snapped
    // back to its root would miss the 0.5 tolerance below.
    Hips(r).SetPosition({6, 0.15f, -1});
    Hips(r).SetRotation(engine::math::Euler({90, 0, 0}));  // face down
    const engine::Vector3 lay = Hips(r).position();
    body.SetStateStandUp();
    // The extra 0.1 s covers the starting step and the need to go past the duration, not just
    // reach it.
    harness.StepSeconds(r.standUpDuration + 0.1);
    EXPECT_EQ(r.state(), CharacterRagdoll::State::Animated);
    const engine::Vector3 hips = Hips(r).position();
    // Height is left out because it changes as the body rises; only the place on the ground has to
    // hold.
    EXPECT_LT(glm::distance(engine::Vector2(hips.x, hips.z), engine::Vector2(lay.x, lay.z)), 0.5f);
    EXPECT_TRUE(AllKinematic(r, true));
}

TEST_F(RagdollTest, WrapperPosesForTheSlingshotThrowsAndKeepsItsMaterialToItself) {
    CharacterRagdollWrapper& body = Body();
    CharacterRagdoll& r = *body.ragdoll1;
    body.SetStatePuppet();
    body.SetVelocity({0, 3, 7});
    for (const auto& rb : r.rbBones) EXPECT_EQ(rb->velocity(), engine::Vector3(0, 3, 7));

    GameExtension::AddRandomForce(r, 2.0f);
    // Subtracting the 3 set by SetVelocity leaves only what the random force added.
    const float spin = r.rbBones[2]->velocity().y - 3;
    EXPECT_GE(std::abs(spin), 0.3f - 1e-5f);
    EXPECT_LE(std::abs(spin), 2.0f + 1e-5f);
    // One random amount is shared out with opposite signs: with a spin of 1.2, bones 2 and 7 move
    // at 4.2 and bones 4 and 9 at 1.8. This relies on the order of rbBones, so reordering the
    // template's list changes which limbs are tested.
    EXPECT_FLOAT_EQ(r.rbBones[7]->velocity().y - 3, spin);
    EXPECT_FLOAT_EQ(r.rbBones[4]->velocity().y - 3, -spin);
    EXPECT_FLOAT_EQ(r.rbBones[9]->velocity().y - 3, -spin);

    body.SetSlingshotState();
    // The slingshot pose leaves Puppet at once, with no StandUp phase and no Tick in between.
    EXPECT_EQ(r.state(), CharacterRagdoll::State::Animated);
    EXPECT_TRUE(AllKinematic(r, true));
    EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo(0).IsName("Protective"));

    const auto shared = body.bodyMeshRenderer->sharedMaterial;
    engine::Material team;
    team.color = engine::Color(0.1f, 0.2f, 0.9f);
    body.SetBodyMaterial(team);
    EXPECT_TRUE(body.bodyMeshRenderer->hasInstanceMaterial());
    EXPECT_EQ(body.bodyMeshRenderer->effectiveMaterial().color, team.color);
    // The colour lives in an instance material, so other bodies using the shared one are not
    // recoloured.
    EXPECT_EQ(body.bodyMeshRenderer->sharedMaterial, shared);
}

TEST_F(RagdollTest, MisconfiguredBodyIsReportedAtCreation) {
    struct Case {
        engine::Vector3 markerPosition;
        engine::AnimatorCullingMode culling;
        const char* message;
    };
    // Each case breaks one rule and keeps the other: the first marker is 0.1 off its parent with
    // valid culling, the second is in place with the wrong culling mode. Each message therefore
    // comes from its own check.
    const Case cases[] = {
        {{0, 0.1f, 0}, engine::AnimatorCullingMode::AlwaysAnimate, "error position"},
        {{0, 0, 0},
         engine::AnimatorCullingMode::CullCompletely,
         "CharacterRagdoll.InvalidAnimatorCullingMode(current=CullCompletely, need=AlwaysAnimate)"},
    };
    for (const Case& c : cases) {
        // Without this, a message left by the previous case could satisfy the check.
        harness.log().Clear();
        engine::GameObject* root = engine::GameObject::Create("Body");
        root->SetActive(false);  // wire the fields before Awake
        engine::GameObject* marker = engine::GameObject::Create("HipsForward");
        marker->transform().SetParent(&root->transform());
        marker->transform().SetLocalPosition(c.markerPosition);
        auto* animator = root->AddComponent<engine::Animator>();
        animator->cullingMode = c.culling;
        auto* ragdoll = root->AddComponent<CharacterRagdoll>();
        ragdoll->animator = animator;
        ragdoll->hipsForward = &marker->transform();
        root->SetActive(true);
        EXPECT_TRUE(harness.log().Contains(c.message, engine::LogLevel::Error)) << c.message;
    }
    // The counter-check: the real template must log neither error, so the log has to be empty
    // before it is created.
    harness.log().Clear();
    Body();
    EXPECT_FALSE(harness.log().Contains("CharacterRagdoll", engine::LogLevel::Error));
    EXPECT_FALSE(harness.log().Contains("error position", engine::LogLevel::Error));
}

// One bone serves as blend bone, position bone and hips marker, which matches the single rotation
// and single position in Pose. The objects exist from construction, but ragdoll stays null until
// SetUp has linked the bone and added the component.
class Ragdoll2Test : public gstest::CharactersFixture {
protected:
    engine::GameObject* root = engine::GameObject::Create("Body2");
    engine::GameObject* bone = engine::GameObject::Create("Bone");
    CharacterRagdoll2* ragdoll = nullptr;

    void SetUp() override {
        bone->transform().SetParent(&root->transform());
        ragdoll = root->AddComponent<CharacterRagdoll2>();
        ragdoll->blendBones = {&bone->transform()};
        ragdoll->blendPosition = {&bone->transform()};
        ragdoll->hipsForward = &bone->transform();
    }
    // Returns a new state on each call, because a successful recording writes into the pose it is
    // given.
    static engine::AssetRef<CharacterRagdoll2State> Pose(std::string name) {
        auto pose = std::make_shared<CharacterRagdoll2State>();
        pose->ragdollName = std::move(name);
        pose->rotations = {engine::math::Euler({0, 90, 0})};
        pose->positions = {{0, 1, 0}};
        return {"", pose};
    }
};

TEST_F(Ragdoll2Test, RecordingRefusesAnotherBodysPoseAndTakesAnEmptyOne) {
    EXPECT_FALSE(ragdoll->SaveDefaultState());
    EXPECT_TRUE(harness.log().Contains("State is Null", engine::LogLevel::Error));

    ragdoll->state = Pose("OtherBody");
    EXPECT_FALSE(ragdoll->SaveDefaultState());
    EXPECT_TRUE(harness.log().Contains("Invalid state ragdollName", engine::LogLevel::Error));
    // A refused recording must leave the other body's pose as it was.
    EXPECT_EQ(ragdoll->state->positions.front(), engine::Vector3(0, 1, 0));

    bone->transform().SetLocalPosition({0, 0.4f, 0.2f});
    ragdoll->state = Pose("");
    EXPECT_TRUE(ragdoll->SaveDefaultState());
    // Recording stamps the pose with the root object's name and replaces (0, 1, 0) with the bone's
    // current local position.
    EXPECT_EQ(ragdoll->state->ragdollName, "Body2");
    EXPECT_EQ(ragdoll->state->positions, std::vector<engine::Vector3>{engine::Vector3(0, 0.4f, 0.2f)});
}

TEST_F(Ragdoll2Test, StandsUpInOneSecondInPlaceWithoutNavmeshAndIgnoresARepeat) {
    ragdoll->state = Pose("Body2");
    bone->transform().SetPosition({2, 0.3f, 0});
    ragdoll->SetStateStandUp();
    EXPECT_TRUE(harness.log().Contains("zero nav mesh point", engine::LogLevel::Warning));
    // With no navmesh point to stand on, the root's goal falls back to the bone's own world
    // position.
    EXPECT_EQ(ragdoll->rootToPosition(), engine::Vector3(2, 0.3f, 0));

    ragdoll->Tick(0.5f);
    ragdoll->SetStateStandUp();  // ignored: the blend keeps its start and time
    EXPECT_EQ(ragdoll->rootToPosition(), engine::Vector3(2, 0.3f, 0));
    // Halfway through the one-second blend the root has covered half of the way from x = 0 to x =
    // 2.
    EXPECT_NEAR(root->transform().position().x, 1.0f, 1e-5f);
    // The total is now 1.1 s and the blend is over; had the repeated call restarted it, only 0.6 s
    // would have passed and the body would still be rising.
    ragdoll->Tick(0.6f);
    EXPECT_FALSE(ragdoll->isStandingUp());
    EXPECT_EQ(bone->transform().localPosition(), engine::Vector3(0, 1, 0));

    auto wrong = std::make_shared<CharacterRagdoll2State>();  // recorded from a different bone list
    // The pose holds no rotations for a body with one blend bone, so it is reported and the bone
    // keeps its place.
    ragdoll->ApplyState(*wrong);
    EXPECT_TRUE(harness.log().Contains("pose '' has 0 rotations", engine::LogLevel::Error));
    EXPECT_EQ(bone->transform().localPosition(), engine::Vector3(0, 1, 0));
}

}  // namespace
}  // namespace Client
