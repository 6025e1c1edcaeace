// Scene-level navigation: scenes under assets/scenes/tests/nav run through the test harness.
// Arena: a 20 x 20 floor (top at y = 0) and a wall along z = 0 from x = -10 to 6 that leaves a gap
// at the +X end; in the gap stand a trigger and a kinematic body, which must not be carved. Agents
// "Walker" at (-5, 0.8, -5) (above the floor: placing snaps it down) and "Broken" (bad radius).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/TestHarness.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavModule.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/SceneManager.h"

namespace engine {

// Counts its updates: shows that a scene without a navmesh still runs.
struct NavTestTicker : Behaviour {
    int updates = 0;
    void Update() override { ++updates; }
};
GS_REGISTER_COMPONENT(NavTestTicker);

namespace {

NavMeshAgent* AgentOf(std::string_view object) {
    GameObject* go = GameObject::Find(object);
    return go ? go->GetComponent<NavMeshAgent>() : nullptr;
}

float Horizontal(const Vector3& v) {
    return std::hypot(v.x, v.z);
}

TEST(NavAgent, WalksAroundTheWallAsItsRemainingDistanceFallsAndFacesWhereItGoes) {
    TestHarness h;  // no RegisterNavModule: the first agent registers the module and bakes the scene
    ASSERT_TRUE(h.LoadScene("tests/nav/Arena"));
    EXPECT_EQ(h.log().Count("NavModule: baked scene 'tests/nav/Arena'"), 1)
        << "baked once, not again on load";
    NavMeshAgent* agent = AgentOf("Walker");
    ASSERT_TRUE(agent);
    EXPECT_FLOAT_EQ(agent->speed(), 4.0f) << "fields come from the scene file";
    ASSERT_TRUE(agent->isOnNavMesh());
    Transform& t = agent->transform();
    EXPECT_NEAR(t.position().y, 0.0f, 0.15f) << "placed on the floor below its transform";
    EXPECT_TRUE(std::isinf(agent->remainingDistance())) << "no destination yet";
    EXPECT_FALSE(agent->hasPath());

    const Vector3 goal(-5, 0, 5);
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_TRUE(agent->pathPending());
    EXPECT_TRUE(std::isinf(agent->remainingDistance())) << "unknown while the path is searched";
    h.Step();
    ASSERT_TRUE(agent->hasPath());
    float last = agent->remainingDistance();
    // Straight across is 10 m; around the wall through the gap (trigger and kinematic body not carved)
    // it is about 2 x sqrt(11^2 + 5^2).
    EXPECT_GT(last, 22.0f);
    bool facedTheWalk = false;
    for (int halfSecond = 0; halfSecond < 20; ++halfSecond) {
        h.StepSeconds(0.5);
        const float now = agent->remainingDistance();
        if (last > 0.3f) {
            EXPECT_LT(now, last) << "after " << (halfSecond + 1) * 0.5 << " s";
        }
        last = now;
        const Vector3 v = agent->velocity();
        if (Horizontal(v) > 1.0f) {
            const Vector3 f = t.forward();
            facedTheWalk |= (f.x * v.x + f.z * v.z) / (Horizontal(f) * Horizontal(v)) > 0.95f;
            EXPECT_LE(glm::length(v), agent->speed() + 0.01f);
        }
    }
    EXPECT_TRUE(facedTheWalk) << "the transform turns toward its velocity";
    EXPECT_LT(glm::length(t.position() - goal), 0.5f);
    EXPECT_LT(last, 0.5f);
    EXPECT_LT(glm::length(agent->velocity()), 0.3f);

    // Out-of-range fields are reported by object name and replaced by the default.
    EXPECT_TRUE(h.log().Contains("NavMeshAgent on 'Broken': radius must be a number > 0", LogLevel::Error));
    ASSERT_TRUE(AgentOf("Broken"));
    EXPECT_FLOAT_EQ(AgentOf("Broken")->radius(), 0.5f);
    EXPECT_TRUE(AgentOf("Broken")->isOnNavMesh());
}

TEST(NavAgent, StoppingDistanceIsStoppedAndResetPath) {
    nav::RegisterNavModule();
    TestHarness h;
    ASSERT_TRUE(h.LoadScene("tests/nav/Arena"));
    NavMeshAgent* agent = AgentOf("Walker");
    ASSERT_TRUE(agent && agent->isOnNavMesh());
    Transform& t = agent->transform();

    agent->SetStoppingDistance(3.0f);
    ASSERT_TRUE(agent->SetDestination({5, 0, -5}));  // 10 m straight along the open floor
    h.StepSeconds(5);
    EXPECT_TRUE(agent->hasPath()) << "arrival keeps the destination";
    // At the stopping distance to within the round-off of the braking steps (a few micrometres).
    EXPECT_LE(agent->remainingDistance(), 3.0f + 1e-3f);
    EXPECT_GT(agent->remainingDistance(), 2.0f) << "braked at the stopping distance, not at the goal";
    EXPECT_LT(glm::length(agent->velocity()), 0.1f);

    // Stopped mid-walk: brakes and stays, destination kept; released: walks on.
    agent->SetStoppingDistance(0.0f);
    ASSERT_TRUE(agent->SetDestination({-5, 0, -8}));
    h.StepSeconds(0.5);
    agent->SetIsStopped(true);
    h.StepSeconds(1.5);
    const Vector3 held = t.position();
    h.StepSeconds(1);
    EXPECT_LT(glm::length(t.position() - held), 0.01f);
    EXPECT_LT(glm::length(agent->destination() - Vector3(-5, 0, -8)), 0.2f);
    agent->SetIsStopped(false);
    h.StepSeconds(4);
    EXPECT_LT(glm::length(t.position() - Vector3(-5, 0, -8)), 0.5f);

    // ResetPath drops the destination: nothing to measure, the agent halts where it is.
    ASSERT_TRUE(agent->SetDestination({5, 0, -5}));
    h.StepSeconds(1);
    agent->ResetPath();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));
    h.StepSeconds(1);
    const Vector3 halted = t.position();
    h.StepSeconds(1);
    EXPECT_LT(glm::length(t.position() - halted), 0.01f);
    EXPECT_GT(halted.x, -4.0f) << "it had set off";
}

TEST(NavAgent, NearestPointIsFoundWithinTheDistanceOnly) {
    nav::RegisterNavModule();
    TestHarness h;
    EXPECT_FALSE(Navigation::SamplePosition({0, 0, 5}, 1.0f)) << "no scene, no navmesh";
    ASSERT_TRUE(h.LoadScene("tests/nav/Arena"));
    struct Case {
        const char* name;
        Vector3 point;
        float maxDistance;
        bool found;
    };
    const Case cases[] = {
        {"on the floor", {3, 0, 5}, 1.0f, true},
        {"a thrown unit at rest 0.6 m up", {3, 0.6f, 5}, 1.0f, true},
        {"on a roof 3 m up", {3, 3, 5}, 1.0f, false},
        {"off the arena", {13, 0, 5}, 2.0f, false},
        {"inside the wall, carved", {-4, 0.5f, 0}, 0.7f, false},
    };
    for (const Case& c : cases) {
        nav::NavMeshHit hit;
        ASSERT_EQ(Navigation::SamplePosition(c.point, c.maxDistance, &hit), c.found) << c.name;
        if (c.found) {
            EXPECT_LE(hit.distance, c.maxDistance) << c.name;
        }
    }
    std::vector<Vector3> corners;
    EXPECT_EQ(Navigation::CalculatePath({-5, 0, -5}, {-5, 0, 5}, &corners), nav::PathStatus::Complete);
}

TEST(NavAgent, SceneWithoutWalkableGeometryLogsOneErrorAndStillRuns) {
    nav::RegisterNavModule();
    TestHarness h;
    ASSERT_TRUE(h.LoadScene("tests/nav/NoGround"));
    h.Step(3);
    int errors = 0;
    for (const LogLine& line : h.log().Lines()) errors += line.level == LogLevel::Error;
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(
        h.log().Contains("scene 'tests/nav/NoGround' has no navmesh: no walkable geometry", LogLevel::Error));
    EXPECT_FALSE(h.log().Contains("NavMeshAgent on 'Walker'")) << "the scene's error covers its agents";

    NavMeshAgent* agent = AgentOf("Walker");
    ASSERT_TRUE(agent);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));
    EXPECT_EQ(agent->velocity(), Vector3(0.0f));
    EXPECT_FALSE(agent->Warp({0, 0.5f, 0}));
    EXPECT_FALSE(Navigation::SamplePosition({0, 0.5f, 0}, 5.0f));
    GameObject* clock = GameObject::Find("Clock");
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->GetComponent<NavTestTicker>()->updates, 3);

    // The next scene gets its navmesh, and an agent that survives loads joins it.
    GameObject* guide = GameObject::Create("Guide");
    guide->transform().SetPosition({3, 0, -5});
    auto* survivor = guide->AddComponent<NavMeshAgent>();
    DontDestroyOnLoad(*guide);
    EXPECT_FALSE(survivor->isOnNavMesh());
    ASSERT_TRUE(h.LoadScene("tests/nav/Arena"));
    EXPECT_TRUE(AgentOf("Walker")->isOnNavMesh());
    EXPECT_TRUE(survivor->isOnNavMesh());
    EXPECT_TRUE(survivor->SetDestination({3, 0, -8}));
}

TEST(NavAgent, DisablingLeavesTheCrowdAndEnablingRejoinsAtTheNearestPoint) {
    nav::RegisterNavModule();
    TestHarness h;
    ASSERT_TRUE(h.LoadScene("tests/nav/Arena"));
    auto* module = nav::NavModule::Find();
    ASSERT_TRUE(module && module->crowd());
    NavMeshAgent* agent = AgentOf("Walker");
    ASSERT_TRUE(agent);
    GameObject& go = agent->gameObject();
    ASSERT_TRUE(agent->SetDestination({5, 0, -5}));
    h.StepSeconds(0.5);
    const int members = module->crowd()->activeCount();

    // A pooled object: deactivated, moved while inactive, reactivated, many times over.
    for (int round = 0; round < 10; ++round) {
        go.SetActive(false);
        EXPECT_FALSE(agent->isOnNavMesh());
        EXPECT_EQ(module->crowd()->activeCount(), members - 1);
        h.Step();
        go.transform().SetPosition({float(round) - 5.0f, 1.2f, 6});
        go.SetActive(true);
        ASSERT_TRUE(agent->isOnNavMesh()) << "round " << round;
        EXPECT_NEAR(go.transform().position().y, 0.0f, 0.15f) << "snapped to the floor";
        EXPECT_FALSE(agent->hasPath()) << "the old destination is forgotten";
        h.Step();
    }
    EXPECT_EQ(module->crowd()->activeCount(), members);

    // Enabled where there is no navmesh in reach: a warning names the object; Warp brings it back.
    agent->SetEnabled(false);
    go.transform().SetPosition({0, 0, 40});
    h.log().Clear();
    agent->SetEnabled(true);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_TRUE(h.log().Contains("NavMeshAgent on 'Walker': no navmesh point within 2 m", LogLevel::Warning));
    EXPECT_FALSE(agent->Warp({0, 0, 30}));
    ASSERT_TRUE(agent->Warp({2, 0.5f, 5}));
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(go.transform().position().x, 2.0f, 0.05f);

    // Code moving the transform of a walking agent teleports it.
    ASSERT_TRUE(agent->SetDestination({-5, 0, 8}));
    h.Step();
    go.transform().SetPosition({-2, 0, -6});
    h.Step();
    EXPECT_LT(glm::length(go.transform().position() - Vector3(-2, 0, -6)), 0.2f);

    // So does moving the object it hangs under, once or again a frame later.
    GameObject* holder = GameObject::Create("Holder");
    go.transform().SetParent(&holder->transform());
    h.Step();
    for (const float x : {3.0f, 6.0f}) {
        const Vector3 before = go.transform().position();
        holder->transform().SetPosition({x, 0, 0});
        h.Step();
        EXPECT_NEAR(go.transform().position().x - before.x, 3.0f, 0.2f) << "holder at x " << x;
    }
}

// No ceiling on the crowd: 2,000 units on one floor all get agents and all walk where they are sent.
TEST(NavAgent, TwoThousandAgentsAllJoinTheCrowdAndWalk) {
    nav::RegisterNavModule();
    TestHarness h;
    GameObject* ground = GameObject::Create("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({110, 1, 110});
    nav::NavModule& module = nav::NavModule::Instance();
    ASSERT_TRUE(module.BakeScene(SceneManager::ActiveScene()));
    constexpr int kAgents = 2000;
    std::vector<NavMeshAgent*> agents;
    std::vector<Vector3> starts;
    for (int i = 0; i < kAgents; ++i) {
        GameObject* go = GameObject::Create("Unit" + std::to_string(i));
        go->transform().SetPosition({-50.0f + float(i % 50) * 2.0f, 0, -50.0f + float(i / 50) * 2.0f});
        auto* agent = go->AddComponent<NavMeshAgent>();
        ASSERT_TRUE(agent->isOnNavMesh()) << "unit " << i;
        starts.push_back(go->transform().position());
        ASSERT_TRUE(agent->SetDestination(starts.back() + Vector3(0, 0, 3)));
        agents.push_back(agent);
    }
    EXPECT_EQ(module.crowd()->activeCount(), kAgents);
    EXPECT_GE(module.crowd()->capacity(), kAgents);
    h.StepSeconds(3.0);
    int walked = 0;
    for (int i = 0; i < kAgents; ++i)
        walked += agents[size_t(i)]->transform().position().z - starts[size_t(i)].z > 2.0f;
    EXPECT_EQ(walked, kAgents);
}

}  // namespace
}  // namespace engine
