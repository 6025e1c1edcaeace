// Stones: armed by their first real collision, exploding in the next run on the stone mask only,
// at most 16 colliders, damages of one frame adding up, effect, trails, and the pool hand-back
// that clears the collision flag.
#include <cmath>

#include "client/systems/ProjectileStoneSystem.h"
#include "engine/core/Time.h"
#include "tests/client/projectiles/ProjectilesFixture.h"

namespace Client {
namespace {

// Drives the stone system by hand against real physics and target units: Launch takes a stone from
// the projectile pool and gives it a record, harness.Step moves it, and stones->Run acts on what
// its isCollision flag says. The first Run attaches the trail, a Run after the flag is set
// explodes the stone, and both end with the record removed and the stone back in its pool. Tests
// therefore keep raw pointers to view and trail, since the record cannot be read afterwards.
class StoneTest : public gstest::ProjectilesFixture {
protected:
    ProjectileStoneSystem* stones = nullptr;

    void SetUp() override {
        stones = &AddSystem<ProjectileStoneSystem>();
        InitAll();
    }
    ProjectileStoneView* Launch(engine::Vector3 at, int damage = 25) {
        engine::GameObject* object = pools.projectile.Instantiate(*stoneTemplate);
        object->transform().SetPosition(at);
        auto* view = object->GetComponent<ProjectileStoneView>();
        // Get on a new entity creates the record that the system will find; several launches
        // before one Run give several live stones in that frame.
        ProjectileStone& record = world.Get<ProjectileStone>(world.NewEntity());
        record.view = view;
        record.damage = damage;
        return view;
    }
};

TEST_F(StoneTest, ExplodesAfterItsFirstCollisionAndHurtsAtMostSixteenColliders) {
    BakeFloor();
    std::vector<int> targets;
    for (int i = 0; i < 20; ++i) {
        // Twenty steps of 0.314 rad close the circle (6.28). Neighbours on the 1.2 m ring stand
        // about 0.375 m apart, more than the 0.30 m that two agents of radius 0.15 need.
        const float a = static_cast<float>(i) * 0.314f;
        targets.push_back(Target({1.2f * std::cos(a), 0, 1.2f * std::sin(a)}));
        // Thin enough for twenty side by side on the ring: none is pushed out of the blast.
        View(targets.back()).navAgent->SetRadius(0.15f);
    }
    ProjectileStoneView* stone = Launch({0, 3, 0});
    stones->Run();
    const ProjectileStone& record = world.Get<ProjectileStone>(world.GetPool<ProjectileStone>().EntityAt(0));
    ASSERT_NE(record.trail.get(), nullptr) << "trail attached on the first run";
    // Copied out now because the explosion below removes the record, and the reference to it must
    // not be used after that.
    engine::GameObject* trail = record.trail.get();
    EXPECT_EQ(trail->transform().parent(), &stone->transform());
    EXPECT_FALSE(stone->isCollision);

    // Run is left out of this loop so that the explosion happens in the single call below; the
    // frame limit turns a missed floor into a failure instead of an endless loop.
    for (int frame = 0; frame < 240 && !stone->isCollision; ++frame) harness.Step();
    ASSERT_TRUE(stone->isCollision) << "the stone never touched the floor";
    // Read before Run, which returns the stone to its pool; the effect must appear at this place.
    const engine::Vector3 at = stone->transform().position();
    stones->Run();

    int damaged = 0;
    for (int e : targets) {
        if (DamageOf(e) == 0) continue;
        ++damaged;
        EXPECT_EQ(DamageOf(e), 25);
    }
    // Twenty targets are in reach and sixteen are hurt, so four stay at zero; which four is left
    // open.
    EXPECT_EQ(damaged, ProjectileStoneSystem::kMaxColliders);
    EXPECT_EQ(world.GetPool<ProjectileStone>().Count(), 0);
    EXPECT_EQ(stoneFx->transform().position(), at);
    EXPECT_TRUE(Pooled(stone->gameObject()));
    EXPECT_TRUE(Pooled(*trail));

    engine::GameObject* again = pools.projectile.Instantiate(*stoneTemplate);
    EXPECT_EQ(again, &stone->gameObject()) << "the pool hands the same stone out again";
    EXPECT_FALSE(stone->isCollision) << "cleared when taken from the pool";
}

TEST_F(StoneTest, StonesOfOneFrameAddUpAndAStoneOnEmptyGroundHurtsNobody) {
    const int target = Target({0, 0, 0});
    const int farAway = Target({30, 0, 0});
    // The stones at 0.5 and -0.5 both reach the target at the origin, giving 10 + 15 = 25. The
    // third lies 15 m from either target, and its 99 would show up in any sum it wrongly joined.
    ProjectileStoneView* a = Launch({0.5f, 0.5f, 0}, 10);
    ProjectileStoneView* b = Launch({-0.5f, 0.5f, 0}, 15);
    ProjectileStoneView* c = Launch({15, 0.2f, 0}, 99);
    stones->Run();
    EXPECT_EQ(world.GetPool<ProjectileStone>().Count(), 3) << "nothing touched yet";
    // Setting the flags by hand, with no physics step in between, makes all three explode in one
    // Run and at exactly their launch positions.
    for (ProjectileStoneView* s : {a, b, c}) s->isCollision = true;
    stones->Run();
    EXPECT_EQ(DamageOf(target), 25);
    EXPECT_EQ(DamageOf(farAway), 0);
    EXPECT_EQ(stoneFx->transform().position(), engine::Vector3(15, 0.2f, 0)) << "the last explosion";
    for (ProjectileStoneView* s : {a, b, c}) EXPECT_TRUE(Pooled(s->gameObject()));
    EXPECT_EQ(world.GetPool<ProjectileStone>().Count(), 0);
}

// A stone that touches nothing (thrown off the world) is handed back after its lifetime, without
// an explosion, instead of falling for ever as a live record.
TEST_F(StoneTest, AStoneThatNeverCollidesGoesBackToItsPoolAfterItsLifetime) {
    ProjectileStoneView* stone = Launch({0, 50, 0});
    // The effect's resting place before the flight, compared at the end to show that it was never
    // moved.
    const engine::Vector3 fxAt = stoneFx->transform().position();
    stones->Run();
    engine::GameObject* trail =
        world.Get<ProjectileStone>(world.GetPool<ProjectileStone>().EntityAt(0)).trail.get();
    float elapsed = 0;
    // Step comes before Run so that each Run sees the time just added to elapsed. The frame limit
    // only guards against a record that never ends.
    for (int frame = 0; frame < 5000 && world.GetPool<ProjectileStone>().Count() > 0; ++frame) {
        harness.Step();
        elapsed += engine::Time::DeltaTime();
        stones->Run();
    }
    EXPECT_EQ(world.GetPool<ProjectileStone>().Count(), 0);
    EXPECT_GT(elapsed, ProjectileStoneSystem::kLifetime - 0.05f);
    EXPECT_LT(elapsed, ProjectileStoneSystem::kLifetime + 0.1f);
    EXPECT_FALSE(stone->isCollision);
    EXPECT_TRUE(Pooled(stone->gameObject()));
    ASSERT_NE(trail, nullptr);
    EXPECT_TRUE(Pooled(*trail));
    EXPECT_EQ(stoneFx->transform().position(), fxAt) << "no explosion";
}

}  // namespace
}  // namespace Client
