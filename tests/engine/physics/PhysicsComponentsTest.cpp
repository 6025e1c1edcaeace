/*
 * Runs the physics components end to end: tests build small scenes of GameObjects, advance the
 * physics module by fixed steps, then check poses, hook calls, query results and log messages.
 * Settings and transforms go in through the components; simulated poses come back through the
 * transforms, and contacts through the Probe behaviour. Queries need no step first, and two tests
 * rely on that by never stepping. The module is one shared instance, so the scene is reset after
 * each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/SceneRuntime.h"

namespace engine {
namespace {

// Records the physics hooks it receives, as "<hook>:<other object>".
struct Probe : Behaviour {
    std::vector<std::string> log;
    void OnTriggerEnter(Collider& other) override { log.push_back("enter:" + other.name()); }
    void OnTriggerExit(Collider& other) override { log.push_back("exit:" + other.name()); }
    void OnCollisionEnter(const Collision& c) override {
        log.push_back("collision:" + c.collider->name());
        normalY = c.normal.y;
    }
    // Holds the latest collision only, since each new one overwrites it.
    float normalY = 0;
};

class PhysicsComponents : public ::testing::Test {
protected:
    // Borrowed from the singleton, which outlives the fixture.
    void SetUp() override { module = &physics::PhysicsModule::Instance(); }
    void TearDown() override { SceneRuntime::Reset(); }

    // Simulates n times 0.02 seconds, so 150 steps make 3 seconds.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) module->FixedStep(0.02f);
    }
    GameObject* Ground() {
        GameObject* g = GameObject::Create("Ground");
        // The box is 1 thick, so centring it at -0.5 puts its top face at y = 0. Expected resting
        // heights are measured from there.
        g->transform().SetPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
        return g;
    }

    physics::PhysicsModule* module = nullptr;
    ScopedLogCapture capture;
};

TEST_F(PhysicsComponents, DynamicBodyFallsLandsOnceAndWritesItsPoseBack) {
    Ground();
    GameObject* stone = GameObject::Create("Stone");
    stone->transform().SetPosition({0, 3, 0});
    stone->AddComponent<SphereCollider>()->SetRadius(0.25f);
    auto* rb = stone->AddComponent<Rigidbody>();
    auto* probe = stone->AddComponent<Probe>();
    Steps(150);
    // At rest the centre sits one radius above the ground. The drop to first contact is 2.75, and
    // 3 seconds leave time to settle.
    EXPECT_NEAR(stone->transform().position().y, 0.25f, 0.02f);
    // Exactly one entry: lying on the ground for many steps must not report the contact again.
    EXPECT_EQ(probe->log, std::vector<std::string>{"collision:Ground"});
    EXPECT_NEAR(probe->normalY, 1.0f, 1e-3f) << "normal points from the ground to the stone";
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);

    // Code that moves a dynamic body's transform teleports it; velocities set before the step act.
    stone->transform().SetPosition({5, 2, 0});
    // Set after the move and before the step. At 5 upwards, one step adds roughly 0.1 less the
    // pull of gravity, so ending above 2 shows that the velocity took effect from the new
    // position.
    rb->SetVelocity({0, 5, 0});
    Steps(1);
    EXPECT_NEAR(stone->transform().position().x, 5.0f, 1e-4f);
    EXPECT_GT(stone->transform().position().y, 2.0f);
}

TEST_F(PhysicsComponents, TriggerOnAChildReportsACharacterEnteringAndLeavingOnce) {
    // A character: kinematic body on layer 10 with a capsule, moved by its transform.
    GameObject* hero = GameObject::Create("Hero");
    hero->SetLayer(10);
    hero->transform().SetPosition({-5, 1, 0});
    // Kinematic, so gravity leaves the hero at height 1 and only the transform moves it.
    hero->AddComponent<Rigidbody>()->SetIsKinematic(true);
    hero->AddComponent<CapsuleCollider>();
    auto* heroProbe = hero->AddComponent<Probe>();

    // An aura: a trigger sphere on a child object of another (static) character, layer 14.
    GameObject* tower = GameObject::Create("Tower");
    GameObject* aura = GameObject::Create("Aura");
    aura->transform().SetParent(&tower->transform());
    auto* sphere = aura->AddComponent<SphereCollider>();
    sphere->SetRadius(2);
    sphere->SetIsTrigger(true);
    aura->SetLayer(14);  // set after the collider exists, as character set-up does
    auto* auraProbe = aura->AddComponent<Probe>();

    // Walks from x = -5 to 4.9, starting and ending outside the aura, which stays at the origin
    // because neither it nor its parent is moved.
    for (int i = 0; i < 100; ++i) {
        hero->transform().SetPosition({-5.0f + 0.1f * float(i), 1, 0});
        Steps(1);
    }
    // The hero's centre is inside the radius of 2 for about 35 steps, yet there is one enter and
    // one exit. Both sides get the hooks, each naming the other.
    EXPECT_EQ(auraProbe->log, (std::vector<std::string>{"enter:Hero", "exit:Hero"}));
    EXPECT_EQ(heroProbe->log, (std::vector<std::string>{"enter:Aura", "exit:Aura"}));

    // The aura's layer only meets characters: the same walk on layer 0 goes unseen.
    auraProbe->log.clear();
    // Changed before the walk restarts, so the jump back from 4.9 to -5 also happens on layer 0.
    hero->SetLayer(0);
    for (int i = 0; i < 100; ++i) {
        hero->transform().SetPosition({-5.0f + 0.1f * float(i), 1, 0});
        Steps(1);
    }
    EXPECT_TRUE(auraProbe->log.empty());
}

TEST_F(PhysicsComponents, QueriesReturnCollidersAndFollowActivation) {
    Ground();
    std::vector<GameObject*> enemies;
    for (int i = 0; i < 20; ++i) {
        GameObject* e = GameObject::Create("Enemy" + std::to_string(i));
        e->SetLayer(10);
        e->transform().SetPosition({0.1f * float(i), 1, 0});
        e->AddComponent<CapsuleCollider>()->SetRadius(0.3f);
        enemies.push_back(e);
    }
    const uint32_t characters = 1u << 10;

    Collider* buffer[16];
    // All 20 enemies, at x = 0 to 1.9, lie within the sphere. The count stops at the buffer size
    // of 16 and does not report the full total.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({1, 1, 0}, 3, buffer, 16, characters), 16);
    // Enemy 10 stands at the sphere's centre, yet enemy 0 must come first, so the results are not
    // sorted by distance.
    EXPECT_EQ(&buffer[0]->gameObject(), enemies[0]);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({1, 1, 0}, 3, buffer, 16, 1u << 0), 1) << "the ground";

    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast({-5, 1, 0}, {5, 1, 0}, characters, &hit));
    EXPECT_EQ(hit.gameObject, enemies[0]);
    // The capsule at x = 0 has radius 0.3, so a ray travelling towards +x meets it at -0.3.
    EXPECT_NEAR(hit.point.x, -0.3f, 1e-3f);
    // The enemies have a collider but no Rigidbody, so the hit carries null here and callers must
    // check for it.
    EXPECT_EQ(hit.rigidbody, nullptr);

    // Deactivated objects leave the world at once; moved static colliders are found where they are.
    enemies[0]->SetActive(false);
    enemies[1]->transform().SetPosition({-3, 1, 0});
    ASSERT_TRUE(Physics::Linecast({-5, 1, 0}, {5, 1, 0}, characters, &hit));
    EXPECT_EQ(hit.gameObject, enemies[1]);
    // Enemy 0 is back at x = 0 but hidden behind enemy 1 at -3. Its return only shows in the last
    // raycast, once enemy 1 has left the characters mask.
    enemies[0]->SetActive(true);
    ASSERT_TRUE(Physics::Raycast({-10, 1, 0}, {1, 0, 0}, 100, characters, &hit));
    EXPECT_EQ(hit.gameObject, enemies[1]);
    // Nothing is on layer 3 yet, which makes the hit after the layer change below meaningful.
    EXPECT_FALSE(Physics::Raycast({-10, 1, 0}, {1, 0, 0}, 100, 1u << 3, &hit));
    // A layer change reaches the next query too, with nothing moved in between.
    enemies[1]->SetLayer(3);
    ASSERT_TRUE(Physics::Raycast({-10, 1, 0}, {1, 0, 0}, 100, 1u << 3, &hit));
    EXPECT_EQ(hit.gameObject, enemies[1]);
    ASSERT_TRUE(Physics::Raycast({-10, 1, 0}, {1, 0, 0}, 100, characters, &hit));
    EXPECT_EQ(hit.gameObject, enemies[0]);
}

// Between two queries only what moved is looked at again: moves through a parent (also a second
// one while the children are still stale) and layer changes must reach the world all the same.
TEST_F(PhysicsComponents, QueriesSeeEveryMoveSinceTheLastOne) {
    const uint32_t characters = 1u << 10;
    GameObject* squad = GameObject::Create("Squad");
    GameObject* post = GameObject::Create("Post");  // a static collider
    post->transform().SetParent(&squad->transform(), false);
    post->SetLayer(10);
    post->AddComponent<BoxCollider>()->SetSize({0.5f, 2, 0.5f});
    GameObject* rider = GameObject::Create("Rider");  // a kinematic body below it
    rider->transform().SetParent(&post->transform(), false);
    // Four units along z from the post, so a ray at z = 0 meets only the post and one at z = 4
    // only the rider.
    rider->transform().SetLocalPosition({0, 0, 4});
    rider->SetLayer(10);
    rider->AddComponent<Rigidbody>()->SetIsKinematic(true);
    rider->AddComponent<SphereCollider>()->SetRadius(0.4f);
    RaycastHit hit;
    // Returns the first object hit, or null. The details stay in the shared hit, so read them
    // before the next call overwrites them.
    auto firstAlongX = [&](float z, uint32_t mask) -> GameObject* {
        return Physics::Raycast({-20, 0, z}, {1, 0, 0}, 40, mask, &hit) ? hit.gameObject : nullptr;
    };
    // These first queries also bring the physics world up to date, so each later case tests only
    // its own change.
    ASSERT_EQ(firstAlongX(0, characters), post);
    ASSERT_EQ(firstAlongX(4, characters), rider);

    struct Case {
        const char* what;
        std::function<void()> change;
        float postX, riderX;  // where each stands afterwards along x
    };
    // The cases build on each other, so their order matters. With the squad at -6, the rider's
    // local 5 puts it at -1; the post's local 2 then moves the post to -4 and the rider to 1.
    const std::vector<Case> cases = {
        {"the parent moves",
         [&] {
             squad->transform().SetPosition({3, 0, 0});
         },
         3, 3},
        {"the parent moves twice",
         [&] {
             squad->transform().SetPosition({-2, 0, 0});
             squad->transform().SetPosition({-6, 0, 0});
         },
         -6, -6},
        {"only the body moves",
         [&] {
             rider->transform().SetLocalPosition({5, 0, 4});
         },
         -6, -1},
        {"the middle one moves",
         [&] {
             post->transform().SetLocalPosition({2, 0, 0});
         },
         -4, 1},
    };
    for (const Case& c : cases) {
        c.change();
        ASSERT_EQ(firstAlongX(0, characters), post) << c.what;
        // The ray meets the near face, half the box width of 0.5 before its centre: in the last
        // case, -4 - 0.25 = -4.25.
        EXPECT_NEAR(hit.point.x, c.postX - 0.25f, 1e-3f) << c.what;
        ASSERT_EQ(firstAlongX(4, characters), rider) << c.what;
        EXPECT_NEAR(hit.point.x, c.riderX - 0.4f, 1e-3f) << c.what;
    }
    rider->SetLayer(3);
    EXPECT_EQ(firstAlongX(4, characters), nullptr) << "a layer change with nothing moved";
    EXPECT_EQ(firstAlongX(4, 1u << 3), rider);
}

// A three-bone chain (hips -> spine -> head), bones nested like a skeleton, each with a body, a
// capsule and a joint to its parent bone: held kinematic, then thrown as a puppet.
TEST_F(PhysicsComponents, RagdollSwitchesToPhysicsAndStaysJointed) {
    Ground();
    GameObject* root = GameObject::Create("Ragdoll");
    root->transform().SetPosition({0, 2, 0});
    std::vector<Rigidbody*> bones;
    Transform* parent = &root->transform();
    for (int i = 0; i < 3; ++i) {
        GameObject* bone = GameObject::Create("Bone" + std::to_string(i));
        bone->SetLayer(8);
        bone->transform().SetParent(parent, false);
        // Local offsets add up along the chain, placing the bones at heights 2, 2.4 and 2.8.
        bone->transform().SetLocalPosition({0, i == 0 ? 0.0f : 0.4f, 0});
        auto* rb = bone->AddComponent<Rigidbody>();
        rb->SetIsKinematic(true);
        auto* cap = bone->AddComponent<CapsuleCollider>();
        cap->SetRadius(0.1f);
        cap->SetHeight(0.4f);
        // Raised by half its height, the capsule runs from the bone's own origin to 0.4 above it,
        // which is where the next bone begins.
        cap->SetCenter({0, 0.2f, 0});
        if (i > 0) {
            auto* j = bone->AddComponent<CharacterJoint>();
            j->SetAxis({0, 1, 0});
            // The current body is pushed only after this block, so back() is still the parent
            // bone. Pushing earlier would join the bone to itself.
            j->SetConnectedBody(bones.back());
        }
        bones.push_back(rb);
        parent = &bone->transform();
    }
    Steps(10);
    EXPECT_NEAR(bones[2]->transform().position().y, 2.8f, 1e-4f) << "kinematic bones hold their pose";

    for (Rigidbody* rb : bones) rb->SetIsKinematic(false);
    // Every bone gets the same velocity, so the throw itself does not pull the joints apart.
    for (Rigidbody* rb : bones) rb->SetVelocity({6, 4, 0});
    // Keeps the largest joint gap of the whole flight and landing, because a joint that stretches
    // and recovers would pass a check made only at the end.
    float worst = 0;
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        for (int b = 1; b < 3; ++b) {
            // The child's origin is its joint anchor; in the parent bone it sits at (0, 0.4, 0).
            const Vector3 anchorInParent = bones[b - 1]->transform().TransformPoint({0, 0.4f, 0});
            worst = std::max(worst, glm::length(bones[b]->transform().position() - anchorInParent));
        }
    }
    EXPECT_LT(worst, 0.05f);
    EXPECT_GT(bones[0]->transform().position().x, 3.0f);
    EXPECT_LT(bones[0]->transform().position().y, 0.5f) << "landed";
    for (Rigidbody* rb : bones) EXPECT_LT(glm::length(rb->velocity()), 0.5f);
}

TEST_F(PhysicsComponents, BadSettingsAreReportedAndTheRestWorks) {
    Ground();
    GameObject* broken = GameObject::Create("BrokenCrate");
    broken->transform().SetPosition({0, 1, 0});
    // The negative height is the bad setting; the other two sizes are valid.
    broken->AddComponent<BoxCollider>()->SetSize({1, -2, 1});
    GameObject* loose = GameObject::Create("LooseJoint");
    loose->AddComponent<CharacterJoint>();
    Steps(1);
    EXPECT_TRUE(capture->Contains("BoxCollider on 'BrokenCrate': size must be positive", LogLevel::Error));
    EXPECT_TRUE(capture->Contains("CharacterJoint on 'LooseJoint': needs a Rigidbody", LogLevel::Error));
    EXPECT_EQ(capture->Count("LooseJoint"), 1) << "reported once, not every step";
    // The line runs straight through the spot where the crate stands.
    EXPECT_FALSE(Physics::Linecast({-2, 1, 0}, {2, 1, 0}, Physics::kAllLayers)) << "no shape for the bad box";
    // This ray goes down through the crate's position too, and has to reach the ground below it.
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, Physics::kAllLayers)) << "the ground still works";
}

}  // namespace
}  // namespace engine
