// Arrows: flight with and without gravity, the first collider on the team's mask is hit from the
// spawn point on, damage once per arrow (summed within a frame, -1 meaning the config's), sticking
// in bodies, in the door and in the ground, removal 10 to 13 s later, and pool hand-backs.
#include <cmath>

#include "client/systems/ArrowRemoveSystem.h"
#include "client/systems/ArrowSystem.h"
#include "client/systems/CharacterDamagePrepareSystem.h"
#include "engine/physics/Physics.h"
#include "tests/client/projectiles/ProjectilesFixture.h"

namespace Client {
namespace {

// At 60 units per second an arrow covers 3 units in one step of this length, so fast shots rely on
// a sweep along the path rather than a check of the end point.
constexpr float kDt = 0.05f;

class ArrowTest : public gstest::ProjectilesFixture {
protected:
    ArrowSystem* arrows = nullptr;
    ArrowRemoveSystem* removal = nullptr;
    CharacterDamagePrepareSystem* prepare = nullptr;

    // InitAll injects and initialises the systems, so it comes after the three are added. Their
    // addresses are kept because each test drives them by hand.
    void SetUp() override {
        arrows = &AddSystem<ArrowSystem>();
        removal = &AddSystem<ArrowRemoveSystem>();
        prepare = &AddSystem<CharacterDamagePrepareSystem>();
        InitAll();
    }
    // Damage and gravity are written after Init, so these arguments win over whatever Init set. A
    // damage of -1 leaves the amount to the config, which is 10 by default in ArrowConfig.
    int Shoot(engine::Vector3 from, engine::Vector3 velocity, int team = 0, int damage = -1,
              bool gravity = false) {
        const int e = world.NewEntity();
        Arrow& a = world.Get<Arrow>(e);
        a.Init(from, velocity, team, ArrowConfig(arrowTemplate));
        a.damage = damage;
        a.useGravity = gravity;
        return e;
    }
    // Rounding keeps the tick count right when a float division such as 0.15 / 0.05 lands just
    // below a whole number; a plain cast would then lose a tick. The arrows move before the
    // removal system runs, in each step.
    void Fly(float seconds) {
        for (int i = 0; i < static_cast<int>(std::round(seconds / kDt)); ++i) {
            arrows->Tick(kDt);
            removal->Tick(kDt);
        }
    }
    // Gives null for no stuck arrow and also for more than one, so a non-null result proves there
    // is exactly one.
    engine::Transform* StuckArrow() {
        auto& pool = world.GetPool<ArrowRemove>();
        return pool.Count() == 1 ? pool.Get(pool.EntityAt(0)).transform.get() : nullptr;
    }
};

TEST_F(ArrowTest, FliesStraightWithoutGravityAndBendsWithIt) {
    const int straight = Shoot({0, 50, 0}, {4, 0, 0});
    // Same start height and velocity as the first, but 10 units aside, so gravity is the one thing
    // that bends the path.
    const int lob = Shoot({0, 50, 10}, {4, 0, 0}, 0, -1, true);
    Fly(1.0f);
    const Arrow& s = world.Get<Arrow>(straight);
    EXPECT_NEAR(s.position.x, 4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(s.position.y, 50.0f);
    EXPECT_FLOAT_EQ(glm::length(s.velocity), 4.0f);
    const Arrow& l = world.Get<Arrow>(lob);
    // Twenty steps of 0.05 s add up to one second of gravity, whichever of speed and position is
    // updated first within a step.
    EXPECT_NEAR(l.velocity.y, engine::Physics::gravity().y * 1.0f, 1e-3f);
    // With the usual gravity of about 9.81 the fall is near 4.9 units in one second; the bound of
    // 4 leaves room for the error of stepping.
    EXPECT_LT(l.position.y, 50.0f - 4.0f);
    // The object follows the record and looks along the velocity.
    EXPECT_NEAR(glm::dot(l.transform->forward(), glm::normalize(l.velocity)), 1.0f, 1e-4f);
    EXPECT_EQ(l.transform->position(), l.position);
}

TEST_F(ArrowTest, HitsTheFirstCharacterOnItsPathOnceAndSticksInIt) {
    const int near = Target({3, 0, 0});
    // Directly behind the near target, so an arrow that passed through or picked the wrong
    // collider would show up as damage here.
    const int far = Target({6, 0, 0});
    // Two arrows in one pass: the config's 10 for -1 and a ranged unit's own 7 add up. Both
    // cross the near target within their first window, so the first segment starts at the spawn.
    Shoot({0, 0.3f, 0}, {60, 0, 0}, 0, -1);
    Shoot({0, 0.1f, 0}, {60, 0, 0}, 0, 7);
    const engine::Vector3 fxBefore = arrowHitFx->transform().position();
    // Three ticks would carry the arrows 9 units, well past the far target's face at 5.5, so its
    // zero damage is not for lack of flight time.
    Fly(0.15f);
    EXPECT_EQ(world.GetPool<Arrow>().Count(), 0);
    EXPECT_EQ(DamageOf(near), 17);
    EXPECT_TRUE(world.Get<Damage>(near).isArrow);
    EXPECT_EQ(DamageOf(far), 0);
    EXPECT_NE(arrowHitFx->transform().position(), fxBefore);
    // The 1 m box centred at x = 3 begins at 3 - 0.5 = 2.5.
    EXPECT_NEAR(arrowHitFx->transform().position().x, 2.5f, 1e-3f) << "the near target's face";

    auto& stuck = world.GetPool<ArrowRemove>();
    ASSERT_EQ(stuck.Count(), 2);
    engine::Transform* arrow = stuck.Get(stuck.EntityAt(0)).transform.get();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->parent(), &View(near).GetArrowParent());
    EXPECT_NEAR(arrow->localScale().x, config.arrowHitScale.x, 1e-4f);

    // The body walks off with the arrow; no second hit ever lands.
    View(near).transform().SetPosition({3, 0, 5});
    // The arrow flew along z = 0, so it can read 5 here only because its parent carried it.
    EXPECT_NEAR(arrow->position().z, 5.0f, 1e-3f);
    Fly(1.0f);
    // Fly runs nothing that clears Damage, so a second hit would add to the 17 and be seen.
    EXPECT_EQ(DamageOf(near), 17);

    // Removed with its character: the removal entity is dropped without touching the pool.
    engine::DestroyImmediate(&View(near).gameObject());
    // Only about 4.25 s have passed since the shots, less than the 10 s a stuck arrow is kept, so
    // the entities go because the body is gone and not because their time ran out.
    Fly(3.1f);
    EXPECT_EQ(world.GetPool<ArrowRemove>().Count(), 0);
}

TEST_F(ArrowTest, AGroundHitStaysScaledWithoutDamageAndGoesBackToThePool) {
    BakeFloor();
    const int bystander = Target({20, 0, 20});
    Shoot({0, 5, 0}, {0, -20, 0});
    // Falling 5 units at 20 per second takes 0.25 s, so six ticks are enough to reach the floor at
    // y = 0.
    Fly(0.3f);
    engine::Transform* arrow = StuckArrow();
    ASSERT_NE(arrow, nullptr);
    EXPECT_NEAR(arrow->position().y, 0.0f, 1e-3f);
    EXPECT_EQ(arrow->parent(), nullptr);
    EXPECT_NEAR(arrow->localScale().y, 2.0f, 1e-4f);
    EXPECT_FALSE(world.Has<Damage>(bystander));

    Fly(9.5f);  // 9.8 s after the hit
    ASSERT_EQ(StuckArrow(), arrow) << "kept for 10 s";
    // This makes 13.3 s since the shot, or about 13.05 s since the landing, just beyond the
    // longest wait.
    Fly(3.5f);
    EXPECT_EQ(world.GetPool<ArrowRemove>().Count(), 0) << "gone by 13 s";
    // The pointer is still usable because the object was handed back to the pool and not
    // destroyed.
    EXPECT_TRUE(Pooled(arrow->gameObject()));
    // The enlarged scale has to be undone on hand-back, or the next arrow taken from the pool
    // would start out too big.
    EXPECT_EQ(arrow->localScale(), engine::Vector3(1.0f));
    EXPECT_EQ(&pools.projectile.Instantiate(*arrowTemplate)->transform(), arrow) << "reused from the pool";
}

TEST_F(ArrowTest, AnEnemyArrowDamagesTheDoorAndStaysWhereItHit) {
    const int door = MakeDoor({0, 0, 4});
    engine::GameObject* wall = engine::GameObject::Create("DoorCollider");
    // Team 1's mask covers the ground and the player layer, so the wall needs this layer to be hit
    // by the arrow shot below.
    wall->SetLayer(kPlayerLayer);
    wall->transform().SetPosition({0, 1, 4});
    auto* box = wall->AddComponent<engine::BoxCollider>();
    box->SetSize({4, 2, 0.2f});
    // The wall is a bare collider without a character view; this entry ties it to the door entity,
    // which is where the damage is expected.
    game.colliders[box] = world.Pack(door);

    // The damage of 12 differs from the config's 10, so the check also shows that the arrow's own
    // value was used.
    Shoot({0, 1, -1}, {0, 0, 30}, 1, 12);
    Fly(0.3f);
    EXPECT_EQ(DamageOf(door), 12);
    engine::Transform* arrow = StuckArrow();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->parent(), nullptr);
    // The box is 0.2 deep around z = 4, so its near face lies at 4 - 0.1 = 3.9.
    EXPECT_NEAR(arrow->position().z, 3.9f, 1e-3f);
}

TEST_F(ArrowTest, AnArrowThatNeverHitsIsRemovedAfterTenSecondsWithoutEffect) {
    const engine::Vector3 fxBefore = arrowHitFx->transform().position();
    const int e = Shoot({0, 100, 0}, {1, 0, 0});
    // 198 ticks, just short of the limit; the four ticks further down bring the flight to 10.1 s.
    Fly(9.9f);
    ASSERT_TRUE(world.Has<Arrow>(e));
    // Fetched while the arrow entity still exists, because its record can't be read after the
    // removal.
    engine::Transform* arrow = world.Get<Arrow>(e).transform.get();
    Fly(0.2f);
    EXPECT_EQ(world.GetPool<Arrow>().Count(), 0);
    // An arrow that hit nothing skips the stuck stage and goes straight back to the pool.
    EXPECT_EQ(world.GetPool<ArrowRemove>().Count(), 0);
    EXPECT_TRUE(Pooled(arrow->gameObject()));
    EXPECT_EQ(arrowHitFx->transform().position(), fxBefore);
}

TEST_F(ArrowTest, ARangedBlowShootsAnArrowOfTheShootersTeamThatDealsThePreparedDamage) {
    for (const bool lob : {true, false}) {
        SCOPED_TRACE(lob ? "lob" : "straight");
        auto archer = UnitTemplate([&](CharacterView& v) {
            v.unitAttackType = UnitAttackType::Remote;
            // The config's 50 is a decoy: the prepared blow below carries 9, and that is the
            // amount the arrow must deal.
            v.projectile = ArrowConfig(arrowTemplate, 50);
            v.projectile.useParabolicTrajectory = lob;
        });
        // A 4 m box gives both the curved and the straight shot a tall surface to meet.
        auto tall = UnitTemplate([](CharacterView& v) {
            v.gameObject().GetComponent<engine::BoxCollider>()->SetSize({1, 4, 1});
        });
        const int shooter = Create(*archer, {0, 0, 0}, 0);
        const int victim = Create(*tall, {6, 0, 0}, 1);
        world.Get<CharacterDamagePrepare>(world.NewEntity())
            .Init(world.Pack(victim), &View(victim).transform(), world.Pack(shooter), 9);
        prepare->Run();
        auto& flying = world.GetPool<Arrow>();
        ASSERT_EQ(flying.Count(), 1);
        // Read only before Fly, since the hit removes the record this reference points to.
        const Arrow& a = flying.Get(flying.EntityAt(0));
        EXPECT_EQ(a.teamId, 0);
        EXPECT_EQ(a.damage, 9);
        EXPECT_EQ(a.useGravity, lob);
        // Left in place, this request would still be there when the second pass runs the prepare
        // system, and that pass expects exactly one arrow.
        world.Del<CharacterDamagePrepare>(world.GetPool<CharacterDamagePrepare>().EntityAt(0));
        Fly(2.0f);
        EXPECT_EQ(flying.Count(), 0);
        EXPECT_EQ(DamageOf(victim), 9);
        for (int e : {victim, shooter}) {
            // View finds the body through the entity, so the pointer is taken before Kill. The
            // bodies are then destroyed at once because the second pass puts new ones on the same
            // spots.
            engine::GameObject* body = &View(e).gameObject();
            Kill(e);
            engine::DestroyImmediate(body);
        }
    }
}

}  // namespace
}  // namespace Client
