// Damage and health: blows and arrows of one frame summed into one Damage record, health floored at
// zero with one HealthZeroEvent, the bar, the aura counting, ranged aim and dropped blows.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "client/components/DeathComponents.h"
#include "client/components/ProjectileComponents.h"
#include "client/config/HitFeedbackConfig.h"
#include "client/systems/CharacterDamagePrepareSystem.h"
#include "client/systems/CharacterIncreaseDamageAbilitySystem.h"
#include "client/systems/CharacterIncreaseDamageBuffSystem.h"
#include "client/systems/DamageSystem.h"
#include "client/systems/HealthBarSystem.h"
#include "client/view/BattleFeedback.h"
#include "client/view/HealthBar_InstanceCanvas.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "tests/client/combat/CombatFixture.h"

namespace Client {
namespace {

class DamageTest : public gstest::CombatFixture {
protected:
    // The order of these fields matters: sceneObject must be initialised before sceneData, whose
    // initialiser calls through it.
    engine::GameObject* sceneObject = engine::GameObject::Create("SceneData");
    SceneData* sceneData = sceneObject->AddComponent<SceneData>();
    engine::GameObject* blowFx = engine::GameObject::Create("BlowFx");
    // Units with a bar on a child and a blow point in front of them.
    std::shared_ptr<engine::Template> unit = UnitTemplate([](CharacterView& v) {
        engine::GameObject* bar = engine::GameObject::Create("Bar");
        bar->transform().SetParent(&v.transform());
        v.healthBar = bar->AddComponent<HealthBar_InstanceCanvas>();
        engine::GameObject* point = engine::GameObject::Create("BlowPoint");
        point->transform().SetParent(&v.transform());
        // For an attacker standing at the origin this offset is also the world position, so the
        // blow effect is expected at (0, 1, 0.5).
        point->transform().SetLocalPosition({0, 1, 0.5f});
        v.blowPoint = &point->transform();
        v.damage = 10;
    });
    std::shared_ptr<engine::Template> aura = UnitTemplate([](CharacterView& v) {
        v.useIncreaseDamageAbility = true;
        // The carrier's own object is wrapped as the effect template, so the reference is filled
        // without an effect asset from disk.
        v.bardFxForAlly =
            engine::AssetRef<engine::Template>("fx/aura", engine::Template::FromObject(v.gameObject()));
    });

    void SetUp() override {
        sceneData->characterBlowFx = blowFx;
        AddSystem<CharacterIncreaseDamageAbilitySystem>();
        AddSystem<CharacterIncreaseDamageBuffSystem>();
        AddSystem<CharacterDamagePrepareSystem>();
        // Requests are removed right after the step that reads them. Without this a blow would be
        // applied again on the next run.
        systems.OneFrame<CharacterDamagePrepare>();
        AddSystem<DamageSystem>();
        AddSystem<HealthBarSystem>();
        systems.Inject(*sceneData);
        InitSystems();
    }
    // Posts one blow on an entity of its own, so two blows on the same victim stay two requests
    // until the pipeline adds them up. Nothing happens to the victim before the next
    // systems.Run().
    void Hit(int attacker, int victim, int amount) {
        world.Get<CharacterDamagePrepare>(world.NewEntity())
            .Init(world.Pack(victim), &View(victim).transform(), world.Pack(attacker), amount);
    }
    engine::Collider* Body(int e) { return View(e).gameObject().GetComponent<engine::Collider>(); }
};

TEST_F(DamageTest, HitsOfOneFrameAddUpIntoOneRecordAndTheBar) {
    const int a = Create(*unit, {0, 0, 0}, 0);
    const int b = Create(*unit, {1, 0, 0}, 1);
    EXPECT_FLOAT_EQ(View(b).healthBar->fillAmount(), 1.0f) << "a new bar starts full";
    // A pool of 30 leaves 5 after the 25 points dealt below, so neither the floor nor the zero
    // event comes into play.
    GameExtension::Init(world.Get<Health>(b), 30, 30);
    Hit(a, b, 10);
    Hit(a, b, 10);
    Damage& arrow = world.Get<Damage>(b);  // an arrow hit of the same frame, added before the blows land
    arrow.amount += 5;
    arrow.isArrow = true;
    systems.Run();
    // The two blows add 10 + 10 to the 5 already on the record. Overwriting it would give 20 or
    // less.
    EXPECT_EQ(world.Get<Damage>(b).amount, 25);
    EXPECT_EQ(world.Get<Health>(b).cur, 5);
    EXPECT_FALSE(world.Has<HealthZeroEvent>(b));
    EXPECT_TRUE(world.Get<Ai>(b).selfHit);
    EXPECT_NEAR(View(b).healthBar->fillAmount(), 5.0f / 30.0f, 1e-6f);
    EXPECT_NEAR(glm::distance(blowFx->transform().position(), engine::Vector3(0, 1, 0.5f)), 0.0f, 1e-5f)
        << "the scene's one blow effect moves to the attacker's blow point";
    EXPECT_EQ(world.GetPool<CharacterDamagePrepare>().Count(), 0);
}

TEST_F(DamageTest, HealthFloorsAtZeroAndOnlyZeroRaisesTheEvent) {
    struct Case {
        int health, damage, left;
        bool zero;
    };
    // 5 - 7 would be -2 and is held at 0. A hit of 0 on the last point of health must not count as
    // a death, while 1 - 1 reaches zero exactly and must.
    const Case cases[] = {{5, 7, 0, true}, {1, 0, 1, false}, {1, 1, 0, true}, {100, 30, 70, false}};
    for (const Case& c : cases) {
        const int e = world.NewEntity();  // the door too: Health, no Ai, no bar
        GameExtension::Init(world.Get<Health>(e), c.health, c.health);
        world.Get<Damage>(e).amount = c.damage;
        systems.Run();
        EXPECT_EQ(world.Get<Health>(e).cur, c.left) << c.health << " - " << c.damage;
        EXPECT_EQ(world.Has<HealthZeroEvent>(e), c.zero) << c.health << " - " << c.damage;
        // The old entity still carries its Damage, so left alive it would be hit again by the next
        // case's run.
        world.DestroyEntity(e);
    }
    // Get adds a missing component, as it does for Damage here, so a system that fetched Health
    // without asking first would give this entity one. The last check catches that.
    const int noHealth = world.NewEntity();
    world.Get<Damage>(noHealth).amount = 10;
    systems.Run();
    EXPECT_FALSE(world.Has<HealthZeroEvent>(noHealth));
    EXPECT_FALSE(world.Has<Health>(noHealth));
}

// A crowd of unhurt units shows no bars: a bar comes up with the first damage (a blow of 0 counts:
// the unit was hit) and shows the share left.
TEST_F(DamageTest, BarShowsOnceHurtWithTheShareLeftAndGoesWithTheKillingBlow) {
    const int a = Create(*unit, {0, 0, 0}, 0);
    const int b = Create(*unit, {1, 0, 0}, 1);
    HealthBar_InstanceCanvas& bar = *View(b).healthBar;
    systems.Run();
    EXPECT_FALSE(bar.gameObject().activeSelf()) << "unhurt";
    EXPECT_FLOAT_EQ(bar.fillAmount(), 1.0f);
    Hit(a, b, 30);
    systems.Run();
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.7f);
    EXPECT_TRUE(bar.gameObject().activeSelf());
    EXPECT_FALSE(View(a).healthBar->gameObject().activeSelf()) << "the attacker is unhurt";
    Hit(a, b, 70);  // exactly to zero
    systems.Run();
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.0f);
    EXPECT_FALSE(bar.gameObject().activeSelf()) << "no empty bar over the body";
}

// Bars turn to look at the camera's position, so one off to the side of the view is turned towards
// the eye rather than lying parallel to the screen.
TEST_F(DamageTest, BarsTurnToLookAtTheCamerasPosition) {
    engine::GameObject* eye = engine::GameObject::Create("Eye");
    eye->AddComponent<engine::Camera>();
    eye->transform().SetPosition({0, 6, -12});
    eye->transform().LookAt(engine::Vector3(0, 0, 0));
    for (const engine::Vector3& at :
         {engine::Vector3(0, 0, 0), engine::Vector3(9, 0, 4), engine::Vector3(-7, 0, 10)}) {
        const int u = Create(*unit, at, 1);
        HealthBar_InstanceCanvas& bar = *View(u).healthBar;
        bar.LateUpdate();
        const engine::Vector3 toEye =
            glm::normalize(eye->transform().position() - bar.transform().position());
        EXPECT_NEAR(glm::dot(bar.transform().forward(), toEye), 1.0f, 1e-4f) << at.x;
        EXPECT_NEAR(bar.transform().right().y, 0.0f, 1e-4f) << "level: no roll";
    }
}

// A volley's arrows landing together are one hit to read: each victim shows one number, the sum
// of its frame; a frame without damage adds none, and a number is gone after its lifetime.
TEST_F(DamageTest, OneDamageNumberPerVictimAndFrameShowsTheFramesSum) {
    const int a = Create(*unit, {0, 0, 0}, 0);
    const int b = Create(*unit, {1, 0, 0}, 1);
    const int c = Create(*unit, {3, 0, 0}, 1);
    for (int arrow : {7, 7, 9, 3, 4}) {  // five arrows into b in one frame
        Damage& d = world.Get<Damage>(b);
        d.amount += arrow;
        d.isArrow = true;
    }
    Hit(a, c, 10);
    systems.Run();
    DamageNumbers* numbers = DamageNumbers::Instance();
    ASSERT_NE(numbers, nullptr);
    std::vector<std::string> shown;
    for (int i = 0; i < numbers->poolSize(); ++i)
        if (const engine::Text* t = numbers->liveText(i)) shown.push_back(t->text);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"10", "30"}));
    world.RemoveAll<Damage>();  // the level's one-frame removal
    systems.Run();
    EXPECT_EQ(numbers->liveCount(), 2) << "no damage this frame: no new number";
    engine::Time::BeginFrame(HitFeedbackConfig::Get().damageNumbers.lifetime + 0.01);
    numbers->Update();
    EXPECT_EQ(numbers->liveCount(), 0);
    // More numbers than the pool holds: the oldest are reused, nothing grows.
    for (int i = 0; i < numbers->poolSize() + 5; ++i)
        numbers->Show({0, 0, 0}, i + 1, DamageNumbers::Kind::Unit);
    EXPECT_EQ(numbers->liveCount(), numbers->poolSize());
}

// The shake moves only the drawn image: applied after the frame's updates and taken off at its
// end, it gives the next frame's aim exactly the camera pose it had, while the render between
// saw a moved camera.
TEST_F(DamageTest, CameraShakeIsUndoneExactlyBeforeTheNextFrame) {
    engine::GameObject* eye = engine::GameObject::Create("Eye");
    eye->AddComponent<engine::Camera>();
    eye->transform().SetPosition({0.3f, 6.1f, -12.7f});
    eye->transform().LookAt(engine::Vector3(0, 0, 0));
    const engine::Vector3 pose = eye->transform().localPosition();
    const engine::Quaternion turn = eye->transform().rotation();
    CameraShake::Kick(0.1f, 0.3f);
    int moved = 0;
    for (int frame = 0; frame < 30; ++frame) {
        engine::Time::BeginFrame(1.0 / 60.0);
        if (frame == 10) CameraShake::Kick(0.05f, 0.2f);  // a door hit during the burst's shake
        CameraShake::Apply();
        if (glm::distance(eye->transform().localPosition(), pose) > 1e-4f) ++moved;
        EXPECT_EQ(eye->transform().rotation(), turn) << "the shake never turns the camera";
        CameraShake::Restore();
        ASSERT_EQ(eye->transform().localPosition(), pose) << "frame " << frame;
    }
    EXPECT_GT(moved, 5) << "the image did shake";
    EXPECT_FALSE(CameraShake::active()) << "a short shake";
}

TEST_F(DamageTest, AurasCountPerAllyAndRaiseEachBlow) {
    const int first = Create(*aura, {0, 0, 0}, 0);
    const int second = Create(*aura, {0, 0, 2}, 0);
    const int ally = Create(*unit, {1, 0, 0}, 0);
    const int enemy = Create(*unit, {2, 0, 0}, 1);
    // Stands in for the physics: the ally's collider is queued on the carrier's enter or exit
    // list, to be handled by the next run.
    auto report = [&](int carrier, bool enter) {
        EyeAreaCollision& c = world.Get<EyeAreaCollision>(carrier);
        (enter ? c.enter : c.exit).push_back(Body(ally));
    };
    // Measures one blow of 10 as the health the enemy loses. Both component types are cleared
    // afterwards, because a leftover report would be counted again and a leftover Damage would be
    // added to the next blow.
    auto blowDamage = [&] {
        const int before = world.Get<Health>(enemy).cur;
        Hit(ally, enemy, 10);
        systems.Run();
        world.RemoveAll<EyeAreaCollision>();
        world.RemoveAll<Damage>();
        return before - world.Get<Health>(enemy).cur;
    };
    report(first, true);
    report(second, true);
    // Each aura over the attacker adds 1 to a blow of 10, so two give 12, one gives 11 and none
    // gives 10.
    EXPECT_EQ(blowDamage(), 12);
    EXPECT_EQ(world.GetPool<CharacterTopFxShow>().Count(), 1) << "shown on the first entry only";
    EXPECT_EQ(world.GetPool<CharacterTopFxShow>().Get(world.GetPool<CharacterTopFxShow>().EntityAt(0)).entity,
              world.Pack(ally));
    report(first, false);
    EXPECT_EQ(blowDamage(), 11);
    // The second aura still covers the ally, so the effect stays. The show and hide entities are
    // not removed between runs, so these counts are totals for the whole test.
    EXPECT_EQ(world.GetPool<CharacterTopFxHide>().Count(), 0);
    report(second, false);
    EXPECT_EQ(blowDamage(), 10);
    EXPECT_FALSE(world.Has<CharacterIncreaseDamageBuff>(ally));
    EXPECT_EQ(world.GetPool<CharacterTopFxHide>().Count(), 1);

    // An exit for an ally with no buff: the buff made for it goes at once, with a hide.
    report(first, false);
    blowDamage();
    EXPECT_FALSE(world.Has<CharacterIncreaseDamageBuff>(ally));
    EXPECT_EQ(world.GetPool<CharacterTopFxHide>().Count(), 2);
}

TEST_F(DamageTest, BlowsOfDeadOrHarmlessAttackersDoNothing) {
    const int victim = Create(*unit, {1, 0, 0}, 1);
    auto harmless = UnitTemplate([](CharacterView& v) { v.unitAttackType = UnitAttackType::None; });
    const int none = Create(*harmless, {0, 0, 0}, 0);
    const int dead = Create(*unit, {0, 0, 0}, 0);
    Hit(none, victim, 10);
    Hit(dead, victim, 10);
    // The attacker dies after its blow was posted but before the run, so its state has to be
    // checked when the request is handled.
    Kill(dead);
    systems.Run();
    EXPECT_EQ(world.Get<Health>(victim).cur, 100);
    // The request is dropped before a record is made, so not even a Damage of 0 is left on the
    // victim.
    EXPECT_FALSE(world.Has<Damage>(victim));
}

TEST_F(DamageTest, RangedAimLeadsOnlyFarCharactersAndStraightShotsStartAtFive) {
    engine::GameObject* target = engine::GameObject::Create("Target");
    auto archer = UnitTemplate([](CharacterView& v) { v.unitAttackType = UnitAttackType::Remote; });
    const int e = Create(*archer, {0, 0, 0}, 0);
    const CharacterView& view = View(e);
    const engine::Vector3 lead(0, 0, 1);
    struct Case {
        float x;
        engine::Vector3 aim;
    };
    // The lead of 1 along z is ignored at a distance of 2.9 and added in full from 3.0 on. The aim
    // point lies 1.3 above the target's position in both cases.
    for (const Case c : {Case{2.9f, {2.9f, 1.3f, 0}}, Case{3.0f, {3.0f, 1.3f, 1}}}) {
        target->transform().SetPosition({c.x, 0, 0});
        const auto shot = CharacterDamagePrepareSystem::AimShot(view, target->transform(), lead, -9.81f);
        EXPECT_NEAR(glm::distance(shot.aim, c.aim), 0.0f, 1e-5f) << c.x;
        EXPECT_NEAR(glm::length(shot.velocity), 5.0f, 1e-4f) << c.x;
    }
    // With gravity 10 and a peak of 1 the vertical speed is sqrt(2 * 10 * 1) = 4.47. The flight
    // lasts 2 * 4.47 / 10 = 0.894 s, so covering 10 units takes 11.18 along x.
    const engine::Vector3 lob = GameExtension::GetVelocityForThrow({0, 0, 0}, {10, 0, 0}, -10, 1);
    EXPECT_NEAR(lob.x, 11.18f, 0.01f);
    EXPECT_NEAR(lob.y, 4.47f, 0.01f);
    EXPECT_TRUE(std::isnan(GameExtension::GetVelocityForThrow({0, 0, 0}, {10, 0, 0}, 10, 1).y))
        << "no real lob under upward gravity: the caller logs it";
}

// Without gravity no lob exists: the vertical speed is 0 and the horizontal ones are NaN. The
// shot is dropped with an error instead of launching an arrow with NaN in x and z.
TEST_F(DamageTest, ALobWithoutARealVelocityLaunchesNoArrow) {
    auto archer = UnitTemplate([](CharacterView& v) {
        v.unitAttackType = UnitAttackType::Remote;
        v.projectile.useParabolicTrajectory = true;
    });
    const int shooter = Create(*archer, {0, 0, 0}, 0);
    const int victim = Create(*unit, {8, 0, 0}, 1);
    const engine::Vector3 g = engine::Physics::gravity();
    for (float gy : {0.0f, 9.81f}) {
        SCOPED_TRACE(gy);
        engine::Physics::SetGravity({0, gy, 0});
        engine::ScopedLogCapture log;
        Hit(shooter, victim, 5);
        systems.Run();
        EXPECT_EQ(world.GetPool<Arrow>().Count(), 0);
        // "{start} {aim} {distance} {velocity}" first: from the archer's feet (it has no blow
        // point) at the target's place raised by 1.3, 8 away; then what went wrong.
        ASSERT_FALSE(log->Lines().empty());
        EXPECT_EQ(log->Lines().back().text.rfind("(0.00, 0.00, 0.00) (8.00, 1.30, 0.00) 8.00 (", 0), 0u)
            << log->Lines().back().text;
        EXPECT_TRUE(
            log->Contains("CharacterDamagePrepareSystem: no lob reaches the aim", engine::LogLevel::Error));
    }
    engine::Physics::SetGravity(g);
}

}  // namespace
}  // namespace Client
