// Attack behaviours: the Attack/Pursuit hysteresis at the reach, one hit per pass on the animation
// event and only while attacking, damage by attack type, the animator reset on state changes,
// turning to the target; and support units following the first of their team.
#include <vector>

#include "client/systems/AiAttackSystem.h"
#include "client/systems/AiBardSystem.h"
#include "client/view/CharacterAnim.h"
#include "engine/anim/AnimationEvent.h"
#include "tests/client/combat/CombatFixture.h"

namespace Client {
namespace {

using State = AiAttack::State;

// Runs the attack and bard systems one pass at a time on units made from templates. The attack
// tests write the eye-area record by hand, so a target's distance is a plain number that can
// change without anything moving. Animation events then come in through the view's event
// component, and hits come out as CharacterDamagePrepare records that the tests read back from the
// pool. The bard tests use real positions on a baked floor instead. Both fixtures add their system
// before InitSystems, which injects and initialises what has been added by then.
class AttackTest : public gstest::CombatFixture {
protected:
    AiAttackSystem* attack = nullptr;
    engine::GameObject* targetObject = engine::GameObject::Create("Target");
    int victim = world.NewEntity();

    void SetUp() override {
        world.Get<Health>(victim).cur = 100;
        attack = &AddSystem<AiAttackSystem>();
        InitSystems();
    }
    // A unit 1 m in reach, holding the target object at `distance`, with a fresh attack record.
    int Fighter(float distance, UnitAttackType type = UnitAttackType::Melee) {
        auto t = UnitTemplate([type](CharacterView& v) {
            v.unitAttackType = type;
            // The melee and projectile damages differ so that a hit shows which of the two was
            // read.
            v.damage = 7;
            v.projectile.damage = 4;
        });
        const int e = Create(*t, {0, 0, 0}, 0);
        EyeArea2& eye = world.Get<EyeArea2>(e);
        eye.isTargetFound = true;
        eye.target = &targetObject->transform();
        eye.targetEntity = world.Pack(victim);
        eye.targetDistance = distance;
        targetObject->transform().SetPosition({distance, 0, 0});
        // Called for its side effect: Get adds the component when the entity has none.
        world.Get<AiAttack>(e);
        return e;
    }
    // Sends the event the way the animator would, so the unit needs a live view but no running
    // clip. Each call adds another CharacterAnim to the object, which does no harm to a test that
    // only counts hits.
    void Blow(int e) {
        CharacterAnim* anim = View(e).gameObject().AddComponent<CharacterAnim>();
        anim->characterView = &View(e);
        engine::AnimationEvent event;
        event.functionName = "OnAttack";
        anim->OnAnimationEvent(event);
    }
    // Copies the records out of the pool. Nothing in this fixture clears them between ticks, so
    // the count runs over the whole test and an unchanged size means that no new hit was made.
    std::vector<CharacterDamagePrepare> Blows() {
        std::vector<CharacterDamagePrepare> out;
        auto& pool = world.GetPool<CharacterDamagePrepare>();
        for (int i = 0; i < pool.Count(); ++i) out.push_back(pool.Get(pool.EntityAt(i)));
        return out;
    }
};

TEST_F(AttackTest, EntersAttackBelowTheReachAndLeavesOnlyPastReachPlusMargin) {
    const int e = Fighter(1.0f);  // exactly at the reach: a new record starts attacking
    EyeArea2& eye = world.Get<EyeArea2>(e);
    const AiAttack& a = world.Get<AiAttack>(e);
    struct Step {
        float distance;
        State expected;
    };
    // The order matters, because 1.05 lies inside the margin and keeps whatever state came before:
    // Attack after 1.0, but Pursuit after 1.2. Only 0.99, below the reach of 1, brings the unit
    // back to Attack.
    const Step steps[] = {{1.0f, State::Attack},
                          {1.05f, State::Attack},
                          {1.2f, State::Pursuit},
                          {1.05f, State::Pursuit},
                          {0.99f, State::Attack}};
    for (const Step& s : steps) {
        eye.targetDistance = s.distance;
        attack->Tick(1 / 60.0f);
        EXPECT_EQ(a.state, s.expected) << "at " << s.distance;
    }
    eye.isTargetFound = false;
    attack->Tick(1 / 60.0f);
    EXPECT_EQ(a.state, State::Idle) << "no target held";
}

TEST_F(AttackTest, StateChangeClearsBothAnimatorBoolsBeforeTheNewEntry) {
    const int e = Fighter(0.5f);
    attack->Tick(1 / 60.0f);
    EXPECT_TRUE(Bool(e, Idents::Anim::isAttack));
    world.Get<EyeArea2>(e).targetDistance = 3;
    attack->Tick(1 / 60.0f);  // switches to Pursuit; its entry runs on the next pass
    ASSERT_EQ(world.Get<AiAttack>(e).state, State::Pursuit);
    attack->Tick(1 / 60.0f);
    EXPECT_FALSE(Bool(e, Idents::Anim::isAttack));
    EXPECT_TRUE(Bool(e, Idents::Anim::isWalk));
}

TEST_F(AttackTest, AnimationEventsGiveOneHitPerPassOnlyWhileAttacking) {
    const int e = Fighter(0.5f);
    attack->Tick(1 / 60.0f);  // enters Attack
    Blow(e);
    Blow(e);
    attack->Tick(1 / 60.0f);
    std::vector<CharacterDamagePrepare> blows = Blows();
    ASSERT_EQ(blows.size(), 1u) << "two events in one frame are one hit";
    EXPECT_EQ(blows[0].targetEntity, world.Pack(victim));
    EXPECT_EQ(blows[0].selfEntity, world.Pack(e));
    EXPECT_EQ(blows[0].targetTransform.get(), &targetObject->transform());
    EXPECT_EQ(blows[0].damageAmount, 7);
    attack->Tick(1 / 60.0f);
    EXPECT_EQ(Blows().size(), 1u) << "the event is used up";

    world.Get<EyeArea2>(e).targetDistance = 5;
    attack->Tick(1 / 60.0f);  // to Pursuit
    // This event arrives in Pursuit, and the pass after it has to throw it away while the unit is
    // still out of reach.
    Blow(e);
    attack->Tick(1 / 60.0f);
    world.Get<EyeArea2>(e).targetDistance = 0.5f;
    attack->Tick(1 / 60.0f);  // back in Attack: the old event must not strike now
    // The pass before only switches the state; this one runs in Attack, so an event that had been
    // kept would add a second record here.
    attack->Tick(1 / 60.0f);
    EXPECT_EQ(Blows().size(), 1u) << "an event outside Attack is discarded";

    world.Del<AiAttack>(e);
    Blow(e);  // not fighting: ignored, no record added
    // Has is used because Get would add the very record whose absence is being checked.
    EXPECT_FALSE(world.Has<AiAttack>(e));
}

TEST_F(AttackTest, HitDamageFollowsTheAttackType) {
    struct Case {
        UnitAttackType type;
        int damage;
    };
    for (const Case c :
         {Case{UnitAttackType::Melee, 7}, Case{UnitAttackType::Remote, 4}, Case{UnitAttackType::None, 0}}) {
        // Drops the previous case's record, so that each case can expect exactly one.
        world.RemoveAll<CharacterDamagePrepare>();
        const int e = Fighter(0.5f, c.type);
        // Called directly, without state or animation event, so only the choice of damage is
        // tested. Type None still makes a record, with damage 0.
        attack->AttackTarget(world.Get<Character>(e), world.Get<EyeArea2>(e), e);
        ASSERT_EQ(Blows().size(), 1u);
        EXPECT_EQ(Blows()[0].damageAmount, c.damage) << static_cast<int>(c.type);
        Kill(e);
    }
}

TEST_F(AttackTest, TurnsTowardsTheTargetAtAFullTurnPerSecond) {
    const int e = Fighter(0.5f);  // target along +X, unit looking along +Z
    attack->Tick(0.125f);         // 45 degrees at most
    const engine::Vector3 f = View(e).transform().forward();
    EXPECT_NEAR(f.x, 0.7071f, 1e-3f);
    EXPECT_NEAR(f.z, 0.7071f, 1e-3f);
    // One second allows 360 degrees but only 45 are left, so the turn must stop at the target and
    // not swing past it.
    attack->Tick(1.0f);
    EXPECT_NEAR(View(e).transform().forward().x, 1.0f, 1e-4f);
}

class BardTest : public gstest::CombatFixture {
protected:
    AiBardSystem* bards = nullptr;
    std::shared_ptr<engine::Template> bard =
        UnitTemplate([](CharacterView& v) { v.aiType = CharacterAiType::Bard; });
    std::shared_ptr<engine::Template> soldier = UnitTemplate();
    void SetUp() override {
        // The floor is baked before any unit is created, so units find a navigation mesh under
        // them.
        BakeFloor();
        bards = &AddSystem<AiBardSystem>();
        InitSystems();
    }
};

TEST_F(BardTest, FirstOfItsTeamPlaysWhereItStands) {
    const int e = Create(*bard, {0, 0, 0}, 0);
    const AiBard& b = world.Get<AiBard>(e);
    bards->Tick(0.1f);
    EXPECT_EQ(b.state, AiBard::State::Idle);
    bards->Tick(0.1f);
    EXPECT_EQ(b.state, AiBard::State::MoveToAlly);
    bards->Tick(0.1f);
    // Idle, MoveToAlly and PlayMusic take one pass each, even though the distance is 0 from the
    // start.
    EXPECT_EQ(b.state, AiBard::State::PlayMusic) << "it follows itself: distance 0";
    EXPECT_EQ(b.allyTransform.get(), &View(e).transform());
    // Unlike the attack states, the bard's animator bools already match the new state on the pass
    // that switches to it.
    EXPECT_TRUE(Bool(e, Idents::Anim::playMusic));
    EXPECT_FALSE(Bool(e, Idents::Anim::isWalk));
}

TEST_F(BardTest, StartsPlayingBelowTwoAndStopsOnlyBeyondTwoAndAHalf) {
    // Created before the bard, so the soldier is first of the team and becomes the one to follow.
    // In the other order the bard would follow itself and the distance would stay 0.
    const int ally = Create(*soldier, {0, 0, 0}, 0);
    const int e = Create(*bard, {2.2f, 0, 0}, 0);
    AiBard& b = world.Get<AiBard>(e);
    // Two passes bring the bard from Idle to MoveToAlly; at 2.2 it is still too far away to play.
    bards->Tick(0.1f);
    bards->Tick(0.1f);
    ASSERT_EQ(b.state, AiBard::State::MoveToAlly);
    struct Step {
        float x;
        AiBard::State expected;
    };
    // The same 2.2 gives both answers: still walking when coming from outside, still playing after
    // 1.9. Only 2.6, beyond 2.5, ends the music.
    const Step steps[] = {{2.2f, AiBard::State::MoveToAlly},
                          {1.9f, AiBard::State::PlayMusic},
                          {2.2f, AiBard::State::PlayMusic},
                          {2.6f, AiBard::State::MoveToAlly}};
    for (const Step& s : steps) {
        View(e).transform().SetPosition({s.x, 0, 0});
        bards->Tick(0.1f);
        EXPECT_EQ(b.state, s.expected) << "at " << s.x;
    }
    EXPECT_FALSE(Bool(e, Idents::Anim::playMusic)) << "leaving the music stops it";
    EXPECT_TRUE(Bool(e, Idents::Anim::isWalk));
    EXPECT_EQ(b.allyTransform.get(), &View(ally).transform());
}

}  // namespace
}  // namespace Client
