// Ground AI: the think-step clock, enemies marching on the door and fighting it, player units
// standing still, leaving the door when hit (only where the configuration allows), off-mesh units.
#include <cmath>

#include "client/systems/AiSystem.h"
#include "client/systems/EcsExtension.h"
#include "client/systems/EyeArea2System.h"
#include "tests/client/combat/CombatFixture.h"

namespace Client {
namespace {

using State = Ai::State;

// Places units and a door in the world and advances the AI by hand, one decision at a time. Think
// runs the target pass first and the AI second, so a decision uses targets chosen in the same
// call; its 0.31 s is just over the 0.3 s period, which makes each call one think step. Walking
// needs harness time, which is stepped separately from the AI clock. AiOf looks the component up
// on every call, so the entity must be alive.
class AiTest : public gstest::CombatFixture {
protected:
    std::shared_ptr<engine::Template> unit = UnitTemplate();
    std::shared_ptr<engine::Template> doorOnly =
        UnitTemplate([](CharacterView& v) { v.attackOnlyDoor = true; });
    AiSystem* ai = nullptr;
    EyeArea2System* eyes = nullptr;

    void SetUp() override {
        BakeFloor();
        eyes = &AddSystem<EyeArea2System>();
        ai = &AddSystem<AiSystem>();
        InitSystems();
    }
    // One target pass and one think step, as the pipeline does them.
    void Think() {
        eyes->Run();
        ai->Tick(0.31f);
    }
    Ai& AiOf(int e) { return world.Get<Ai>(e); }
};

TEST_F(AiTest, ThinksOnlyPastThePeriodAndKeepsTheRemainder) {
    const int e = Create(*unit, {0, 0, 0}, 0);
    // The flag serves as a probe: a think step clears it, so finding it still set proves that no
    // step ran.
    AiOf(e).selfHit = true;
    ai->Tick(0.3f);  // exactly the period: no step
    EXPECT_TRUE(AiOf(e).selfHit);
    EXPECT_FLOAT_EQ(ai->time(), 0.3f);
    ai->Tick(0.7f);  // one long frame: one step, the rest kept
    EXPECT_FALSE(AiOf(e).selfHit) << "a think step clears selfHit";
    // The clock reached 1.0 and lost three whole periods of 0.3, leaving 0.1; taking off a single
    // period would have left 0.7.
    EXPECT_NEAR(ai->time(), 0.1f, 1e-5f);
}

TEST_F(AiTest, EnemyWalksToTheDoorAttacksItAndIdlesWhenItFalls) {
    const int door = MakeDoor({0, 0, 6});
    const int enemy = Create(*unit, {0, 0, 0}, 1);
    Think();
    EXPECT_EQ(AiOf(enemy).state, State::MoveToDoor);
    EXPECT_TRUE(Bool(enemy, Idents::Anim::isWalk));
    EXPECT_FALSE(world.Has<AiAttack>(enemy));

    // Walk until the path left is within reach; the think step then makes the door the target.
    for (int i = 0; i < 40 && !AiOf(enemy).taskComplete; ++i) {
        // At most 40 rounds of 0.25 s give the unit ten seconds to arrive, so a stuck unit fails
        // the assertion below instead of hanging the test.
        harness.StepSeconds(0.25);
        Think();
    }
    ASSERT_TRUE(AiOf(enemy).taskComplete);
    EXPECT_EQ(AiOf(enemy).state, State::MoveToDoor) << "arrival is acted on at the next step";
    EXPECT_EQ(world.Get<EyeArea2>(enemy).targetEntity, world.Pack(door));

    Think();
    EXPECT_EQ(AiOf(enemy).state, State::AttackDoor);
    EXPECT_FALSE(AiOf(enemy).taskComplete);
    EXPECT_TRUE(world.Has<AiAttack>(enemy));
    EXPECT_FALSE(Bool(enemy, Idents::Anim::isWalk));

    // The stored target refers to the door by its packed entity, so destroying the entity is
    // enough to end the fight.
    world.DestroyEntity(door);
    Think();
    EXPECT_EQ(AiOf(enemy).state, State::Idle);
    EXPECT_FALSE(world.Has<AiAttack>(enemy)) << "leaving the fight drops the attack record";
    Think();
    EXPECT_EQ(AiOf(enemy).state, State::Idle) << "no door and no player unit: it stays";
}

TEST_F(AiTest, PlayerUnitsStandStillUntilAnEnemyExistsAndEnemiesOnTheWayTurnToFight) {
    MakeDoor({0, 0, 20});
    const int player = Create(*unit, {0, 0, 0}, 0);
    Think();
    Think();
    EXPECT_EQ(AiOf(player).state, State::Idle) << "player units never walk to the door";

    const int enemy = Create(*unit, {0, 0, 10}, 1);
    // Removed before the next step, so the enemy finds no unit to fight and heads for the door.
    Kill(player);
    Think();
    ASSERT_EQ(AiOf(enemy).state, State::MoveToDoor);
    const int lander = Create(*unit, {3, 0, 10}, 0);
    // A single call suffices: the target pass finds the lander and the AI step after it already
    // switches both units to Attack.
    Think();
    EXPECT_EQ(AiOf(enemy).state, State::Attack);
    EXPECT_EQ(world.Get<EyeArea2>(enemy).targetEntity, world.Pack(lander));
    EXPECT_TRUE(world.Has<AiAttack>(enemy));
    EXPECT_EQ(AiOf(lander).state, State::Attack);
}

TEST_F(AiTest, BeingHitAtTheDoorLeavesItOnlyWhereAllowed) {
    struct Case {
        bool canExit, attackOnlyDoor;
        State expected;
        bool targetKept;
    };
    const Case cases[] = {
        {false, false, State::AttackDoor, true},
        {true, false, State::Attack, false},
        {true, true, State::AttackDoor, false},  // the door is dropped but the unit does not leave
    };
    const int door = MakeDoor({0, 0, 1});
    for (const Case& c : cases) {
        config.enemy.canExitOfAttackDoorIfSelfHit = c.canExit;
        const int e = Create(c.attackOnlyDoor ? *doorOnly : *unit, {0, 0, 0}, 1);
        Ai& a = AiOf(e);
        // Both states are forced, so the step starts in the middle of the door fight without any
        // walking.
        a.SetState(State::AttackDoor);
        a.SetThinkState(State::AttackDoor);
        a.subState = 1;
        EyeArea2& eye = world.Get<EyeArea2>(e);
        EcsExtension::SetCustomTarget(eye, game.doorTarget.transform, world.Pack(door));
        a.selfHit = true;
        // Ticks the AI alone: a target pass first could choose a target again and hide whether the
        // step itself dropped the door.
        ai->Tick(0.31f);
        EXPECT_EQ(a.state, c.expected) << c.canExit << c.attackOnlyDoor;
        EXPECT_EQ(eye.isTargetFound, c.targetKept) << c.canExit << c.attackOnlyDoor;
        EXPECT_FALSE(a.selfHit);
        // Clears the unit away so the next case does not start with it on the same spot.
        Kill(e);
    }
}

TEST_F(AiTest, UnitOffTheNavMeshStaysIdleAndWarnsOncePerEntry) {
    const int e = Create(*unit, {200, 0, 200}, 0);  // far off the floor
    // One unit apart and on opposite teams, so each has a target and idling cannot be put down to
    // having none.
    Create(*unit, {201, 0, 200}, 1);
    ASSERT_FALSE(View(e).navAgent->isOnNavMesh());
    Think();
    Think();
    EXPECT_EQ(AiOf(e).state, State::Idle) << "a held target does not take it off the spot";
    EXPECT_TRUE(world.Get<EyeArea2>(e).isTargetFound);
    // Two units over two steps would give four warnings if each step logged one.
    EXPECT_EQ(harness.log().Count("Unit not on nav mesh"), 2) << "once for each of the two units";
}

}  // namespace
}  // namespace Client
