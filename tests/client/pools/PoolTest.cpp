// Object pools: last-in-first-out reuse, return to the creating container, re-activation hooks,
// objects no pool made, and trails re-attached without their old points.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/services/Pool.h"
#include "client/services/TrailService.h"
#include "client/services/TrailView.h"
#include "engine/app/TestHarness.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"

namespace Client {

// Counts the hooks a pooled instance sees.
class EnableCounter final : public engine::Behaviour {
public:
    static inline int clock = 0;  // counts every disable of every counter
    int enables = 0;
    int disables = 0;
    int lastDisable = 0;  // the clock at this counter's last disable
    void OnEnable() override { ++enables; }
    void OnDisable() override {
        ++disables;
        lastDisable = ++clock;
    }
};
GS_REGISTER_COMPONENT(EnableCounter);

namespace {

std::shared_ptr<engine::Template> MakeTemplate(const char* name) {
    engine::GameObject* original = engine::GameObject::Create(name);
    original->AddComponent<EnableCounter>();
    auto prefab = engine::Template::FromObject(*original);
    engine::DestroyImmediate(original);
    return prefab;
}

class PoolTest : public ::testing::Test {
protected:
    engine::TestHarness harness;
    std::shared_ptr<engine::Template> stone = MakeTemplate("Stone");
    std::shared_ptr<engine::Template> arrow = MakeTemplate("Arrow");
};

TEST_F(PoolTest, FirstTakeCreatesAMarkedInstanceAndReuseIsLastInFirstOut) {
    Pool pool;
    engine::GameObject* a = pool.Instantiate(*stone);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->GetComponent<PoolObject>(), nullptr);
    PoolContainer& container = pool.GetPoolContainer(*stone);
    EXPECT_FALSE(container.gameObject().activeSelf());
    EXPECT_TRUE(container.gameObject().isPersistent());

    engine::GameObject* b = pool.Instantiate(*stone);  // a is still out: a second instance
    EXPECT_NE(a, b);
    pool.Destroy(*a);
    pool.Destroy(*b);
    EXPECT_FALSE(a->activeInHierarchy());
    EXPECT_EQ(container.idleCount(), 2);
    EXPECT_EQ(pool.Instantiate(*stone), b);
    EXPECT_EQ(pool.Instantiate(*stone), a);
    EXPECT_EQ(container.idleCount(), 0);
}

TEST_F(PoolTest, TakenInstanceIsActiveAgainAndGetsOnEnable) {
    Pool pool;
    engine::GameObject* a = pool.Instantiate(*stone);
    auto* counter = a->GetComponent<EnableCounter>();
    const int enablesAtCreation = counter->enables;
    pool.Destroy(*a);
    EXPECT_EQ(counter->disables, 1);
    ASSERT_EQ(pool.Instantiate(*stone), a);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(counter->enables, enablesAtCreation + 1);
}

TEST_F(PoolTest, InstanceReturnsToItsOwnContainerWhicheverPoolTakesItBack) {
    Pool stones, other;
    engine::GameObject* s = stones.Instantiate(*stone);
    other.Instantiate(*arrow);
    other.Destroy(*s);  // handed to the wrong pool
    EXPECT_EQ(stones.GetPoolContainer(*stone).idleCount(), 1);
    EXPECT_EQ(other.GetPoolContainer(*arrow).idleCount(), 0);
    EXPECT_EQ(stones.Instantiate(*stone), s);
}

// Handing back takes bodies out of the physics world and fires OnDisable, so its order is part of
// the simulation: it follows the pool's first use of each template, never where templates happen
// to be in memory.
TEST_F(PoolTest, RecallAllHandsBackContainersInOrderOfFirstUse) {
    std::vector<std::shared_ptr<engine::Template>> templates;
    for (int i = 0; i < 12; ++i)
        templates.push_back(MakeTemplate(std::string("T").append(std::to_string(i)).c_str()));
    const int firstUse[] = {7, 2, 11, 0, 5, 9, 3, 10, 1, 8, 6, 4};
    Pool pool;
    std::vector<EnableCounter*> counters;
    for (int i : firstUse) counters.push_back(pool.Instantiate(*templates[i])->GetComponent<EnableCounter>());
    pool.Instantiate(*templates[7]);  // a second instance of the first template comes back with it

    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(pool.RecallAll(), 13);
        std::vector<std::string> order;
        // Every counter has seen one disable per round; sort them by the round's disable stamp.
        for (EnableCounter* c : counters) EXPECT_EQ(c->disables, round + 1);
        std::vector<std::pair<int, std::string>> stamped;
        for (EnableCounter* c : counters) stamped.emplace_back(c->lastDisable, c->gameObject().name());
        std::sort(stamped.begin(), stamped.end());
        for (const auto& [stamp, name] : stamped) order.push_back(name);
        std::vector<std::string> expected;
        for (EnableCounter* c : counters) expected.push_back(c->gameObject().name());
        EXPECT_EQ(order, expected) << "round " << round;
        for (int i : firstUse) pool.Instantiate(*templates[i]);
        pool.Instantiate(*templates[7]);
    }
}

TEST_F(PoolTest, ObjectNoPoolMadeIsLoggedAndDestroyed) {
    Pool pool;
    engine::Ref<engine::GameObject> stray(engine::GameObject::Create("Stray"));
    pool.Destroy(*stray);
    EXPECT_TRUE(harness.log().Contains("Invalid Object for pool", engine::LogLevel::Error));
    harness.Step();  // destruction happens at the end of the frame
    EXPECT_FALSE(stray);
}

TEST_F(PoolTest, TrailHangsUnderItsParentWithUnitWorldScaleAndNoOldPoints) {
    engine::GameObject* original = engine::GameObject::Create("Trail");
    original->AddComponent<engine::TrailRenderer>();
    original->AddComponent<TrailView>();
    auto trailPrefab = engine::Template::FromObject(*original);
    engine::DestroyImmediate(original);

    TrailService trails;
    engine::GameObject* projectile = engine::GameObject::Create("Projectile");
    projectile->transform().SetPosition({1, 2, 3});
    projectile->transform().SetLocalScale({2, 2, 2});

    engine::GameObject* trail = trails.Instantiate(*trailPrefab, &projectile->transform(), {0, 0, 0});
    auto* renderer = trail->GetComponent<engine::TrailRenderer>();
    ASSERT_NE(renderer, nullptr);
    harness.Step(5);  // the trail records points while it follows the projectile
    trails.Destroy(*trail);
    EXPECT_NE(trail->transform().parent()->gameObject().GetComponent<PoolContainer>(), nullptr);

    engine::GameObject* again = trails.Instantiate(*trailPrefab, &projectile->transform(), {0, 0, 0});
    ASSERT_EQ(again, trail);
    EXPECT_EQ(again->transform().parent(), &projectile->transform());
    EXPECT_NEAR(glm::length(again->transform().localPosition()), 0.0f, 1e-5f);
    EXPECT_NEAR(again->transform().localScale().x, 0.5f, 1e-5f);  // world scale one under a 2x parent
    EXPECT_EQ(renderer->positionCount(), 0);
}

}  // namespace
}  // namespace Client
