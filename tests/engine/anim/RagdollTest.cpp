// The ragdoll template under physics: thrown, it lands and comes to rest in one piece, with its
// knees and elbows bending only the way they bend.
#include <gtest/gtest.h>

#include "engine/anim/AnimationModule.h"
#include "engine/anim/demo/DemoPositionLog.h"
#include "engine/app/TestHarness.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"

using namespace engine;

namespace {

struct JointCheck {
    Transform* self;
    Transform* parent;
    Vector3 anchorSelf;    // joint anchor in self's frame
    Vector3 anchorParent;  // the same point in the parent body's frame, at spawn
};

// Signed turn about local X in degrees, -180..180 (the hinges turn about X only).
float Pitch(Quaternion q) {
    if (q.w < 0) q = -q;
    return 2.0f * std::atan2(q.x, q.w) * math::kRad2Deg;
}

}  // namespace

struct Throw {
    const char* what;
    Vector3 spawnEuler;  // degrees
    Vector3 velocity;    // m/s, given to every bone
    Vector3 spin;        // rad/s, given to the hips only
};

void PrintTo(const Throw& t, std::ostream* os) {
    *os << t.what;
}

class RagdollThrow : public ::testing::TestWithParam<Throw> {};

TEST_P(RagdollThrow, LandsAndLiesInOnePiece) {
    const Throw& c = GetParam();
    Material::RegisterAssetKind();
    physics::RegisterPhysicsModule();
    RegisterAnimationModule();
    TestHarness h(1.0 / 60.0);

    GameObject* ground = GameObject::Create("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});

    auto tmpl = Assets::Load<Template>("characters/MannequinRagdoll.json");
    GameObject* body = Instantiate(*tmpl, Vector3(0, 2.5f, 0), math::Euler(c.spawnEuler));
    std::vector<JointCheck> joints;
    for (Joint* j : body->GetComponentsInChildren<Joint>()) {
        ASSERT_NE(j->connectedBody(), nullptr) << j->name();
        Transform& self = j->transform();
        Transform& parent = j->connectedBody()->transform();
        joints.push_back(
            {&self, &parent, j->anchor(), parent.InverseTransformPoint(self.TransformPoint(j->anchor()))});
    }
    ASSERT_EQ(joints.size(), 10u);
    auto bodies = body->GetComponentsInChildren<Rigidbody>();
    ASSERT_EQ(bodies.size(), 11u);
    for (Rigidbody* rb : bodies) rb->SetVelocity(c.velocity);
    bodies.front()->SetAngularVelocity(c.spin);

    h.Step(1);
    for (Rigidbody* rb : bodies) ASSERT_TRUE(rb->isActiveAndEnabled());
    float worstGap = 0, worstBend = 0, restingBend = 0, restingGap = 0;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        h.Step(1);
        for (const auto& j : joints) {
            const float gap =
                glm::length(j.self->TransformPoint(j.anchorSelf) - j.parent->TransformPoint(j.anchorParent));
            worstGap = std::max(worstGap, gap);
            if (frame == 60 * 8 - 1) restingGap = std::max(restingGap, gap);
        }
        // Knees fold backwards only, elbows forwards only. Limits are soft: a hard landing may
        // push a joint a little past its stop for a moment, but it must not stay there.
        for (const char* side : {"L", "R"}) {
            Transform* hips = &body->transform().Find("Hips")->gameObject().transform();
            const Quaternion knee =
                hips->Find(std::string("UpperLeg.") + side + "/LowerLeg." + side)->localRotation();
            const Quaternion elbow =
                hips->Find(std::string("Spine/Chest/UpperArm.") + side + "/LowerArm." + side)
                    ->localRotation();
            worstBend = std::max({worstBend, -Pitch(knee), Pitch(elbow)});
            if (frame == 60 * 8 - 1) restingBend = std::max({restingBend, -Pitch(knee), Pitch(elbow)});
        }
    }
    // Joints give a little under a hard, spinning impact; they must close up again.
    EXPECT_LT(worstGap, 0.12f) << c.what << ": a joint pulled apart";
    EXPECT_LT(restingGap, 0.02f) << c.what << ": a joint stays stretched";
    EXPECT_LT(worstBend, 25.0f) << "a knee or elbow bent the wrong way";
    EXPECT_LT(restingBend, 5.0f) << "a knee or elbow rests bent the wrong way";

    float fastest = 0, lowest = 1e9f;
    for (Rigidbody* rb : bodies) {
        fastest = std::max(fastest, glm::length(rb->velocity()));
        lowest = std::min(lowest, rb->transform().position().y);
        EXPECT_TRUE(std::isfinite(rb->transform().position().x));
    }
    EXPECT_LT(fastest, 0.2f) << "still moving after 8 s";
    EXPECT_GT(lowest, -0.02f) << "a bone sank through the ground";
    const Vector3 hips = body->transform().Find("Hips")->position();
    EXPECT_LT(hips.y, 0.3f) << "lying down";
    EXPECT_GT(glm::length(Vector3(hips.x, 0, hips.z)),
              0.5f * glm::length(Vector3(c.velocity.x, 0, c.velocity.z)))
        << "the throw carried it away from the start";
}

INSTANTIATE_TEST_SUITE_P(Throws, RagdollThrow,
                         ::testing::Values(Throw{"slingshot arc", {0, 30, 0}, {2, 6, 9}, {0, 0, 0}},
                                           Throw{"spinning sideways", {0, 90, 20}, {7, 3, 0}, {0, 4, 8}},
                                           Throw{"head first", {180, 0, 0}, {0, -4, 1}, {3, 0, 0}}),
                         [](const ::testing::TestParamInfo<Throw>& p) {
                             std::string n = p.param.what;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST(PhysicsDemo, RagdollsDroppedInTheDemoSceneEndUpLyingStill) {
    Material::RegisterAssetKind();
    physics::RegisterPhysicsModule();
    nav::RegisterNavModule();
    RegisterAnimationModule();
    TestHarness h(1.0 / 60.0);
    ASSERT_TRUE(h.LoadScene("PhysicsDemo"));
    h.StepSeconds(6);
    auto* report = FindObjectOfType<DemoPositionLog>();  // the first report follows the ragdolls
    ASSERT_NE(report, nullptr);
    const auto lines = report->Report();
    ASSERT_EQ(lines.size(), 6u);
    for (const auto& line : lines) {
        EXPECT_NE(line.find(", lying"), std::string::npos) << line;
        EXPECT_NE(line.find("speed 0.0"), std::string::npos) << line;
    }
    for (const auto& line : h.log().Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}
