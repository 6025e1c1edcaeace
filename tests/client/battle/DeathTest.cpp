// Deaths, bodies, the door and top effects: team-list removal, the battle-end checks after every
// death, the body's lying and sinking steps, the door's fall and the effect commands that wait.
#include "client/systems/CharacterDestroySystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Tween.h"
#include "tests/client/battle/BattleFixture.h"

namespace Client {
namespace {

// A test marks units with Kill and then drives the death in one of two ways. RunDeaths runs one
// system, so raised events can be counted, while Frame runs the fixture's rows with their removal
// steps, so timing and clean-up can be checked.
class DeathTest : public gstest::BattleFixture {
protected:
    std::shared_ptr<engine::Template> unit = ViewTemplate();

    // Only tags the entity. Health is left as it is, and nothing dies until RunDeaths or Frame
    // processes the tag.
    void Kill(int e) { world.Get<HealthZeroEvent>(e); }
    // Runs the death step alone, so the events it raised are still there to count.
    void RunDeaths() {
        // A separate Systems on the same world, with no removal steps registered. What it raises
        // therefore stays in the world until the caller removes it.
        engine::ecs::Systems deaths(world);
        deaths.Add<CharacterDestroySystem>().Inject(game).Inject(pools);
        deaths.Init();
        deaths.Run();
    }
};

TEST_F(DeathTest, EachDeathLeavesItsTeamOnceAndTheChecksSeeTheListsAfterIt) {
    struct Case {
        const char* name;
        int enemies, players, wavePoints;
        // With one enemy and one player, index 1 is the player unit.
        std::vector<int> dying;  // indexes into enemies, then players
        int allDead, skips;
    };
    // A skip is expected once a death leaves the enemy list empty, and all-dead only if no
    // WavePoint is left either. When both of two enemies die, the check after the first still sees
    // one listed and raises nothing. The check after the second raises both, so each count is 1
    // and not 2.
    const Case cases[] = {
        {"an enemy remains", 2, 0, 0, {0}, 0, 0},
        {"last enemy, a wave point left", 1, 0, 1, {0}, 0, 1},
        {"last enemy, no wave point left", 1, 0, 0, {0}, 1, 1},
        {"two last enemies in one frame", 2, 0, 0, {0, 1}, 1, 1},
        {"a player unit with no enemy left", 0, 2, 0, {0}, 1, 1},
        {"a player unit while enemies live", 1, 1, 0, {1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one world and RunDeaths removes no events, so leftovers would be counted
        // again. The wave point of the second case would also hold back the all-dead event of the
        // third.
        world.RemoveAll<WavePoint>();
        world.RemoveAll<EnemyAllDeadEvent>();
        world.RemoveAll<WavePointSkipTimerCmd>();
        // Survivors of an earlier case are still entities, so the lists are emptied by hand.
        // Otherwise the enemy left by the first case would keep the second from seeing its last
        // enemy die.
        game.teamATransforms.clear();
        game.teamBTransforms.clear();
        std::vector<int> units;
        // Team 1 fills teamBTransforms and team 0 teamATransforms. Enemies are pushed first, which
        // is the order the indexes in dying rely on.
        for (int i = 0; i < c.enemies; ++i) units.push_back(Create(*unit, {float(i), 0, 5}, 1));
        for (int i = 0; i < c.players; ++i) units.push_back(Create(*unit, {float(i), 0, 0}, 0));
        for (int i = 0; i < c.wavePoints; ++i) world.Get<WavePoint>(world.NewEntity());
        // Copied after creation and before any death, so the lists can be compared with what they
        // held.
        const auto enemiesBefore = game.teamBTransforms;
        const auto playersBefore = game.teamATransforms;

        std::vector<engine::ecs::EntityHandle> dead;
        for (int index : c.dying) {
            // Packed while the unit still lives, since its entity is gone after the run and only
            // the handle can be asked about it.
            dead.push_back(world.Pack(units[size_t(index)]));
            Kill(units[size_t(index)]);
        }
        RunDeaths();

        for (const auto& h : dead) EXPECT_FALSE(h.IsAlive());
        EXPECT_EQ(CountOf<EnemyAllDeadEvent>(), c.allDead);
        EXPECT_EQ(CountOf<WavePointSkipTimerCmd>(), c.skips);
        // Survivors stay listed in their order; each dead root is gone exactly once.
        size_t removed = 0;
        for (const auto* before : {&enemiesBefore, &playersBefore}) {
            const auto& now = before == &enemiesBefore ? game.teamBTransforms : game.teamATransforms;
            std::vector<engine::Transform*> expected;
            // Reading the view of a dead unit works because its object stays in the scene as a
            // body after its entity is removed.
            for (const auto& t : *before)
                if (!t->GetComponent<CharacterView>()->ecsEntity.IsAlive())
                    ++removed;
                else
                    expected.push_back(t.get());
            std::vector<engine::Transform*> actual;
            for (const auto& t : now) actual.push_back(t.get());
            EXPECT_EQ(actual, expected);
        }
        EXPECT_EQ(removed, c.dying.size());
    }
}

TEST_F(DeathTest, DeadBodyStopsCollidingOnItsRootAndAHorsemanSlidesItsAnimatedPart) {
    auto horseman = ViewTemplate([](CharacterView& v) {
        v.dieType = DieType::Horseman1;
        v.gameObject().AddComponent<engine::BoxCollider>();
        engine::GameObject* model = engine::GameObject::Create("Model");
        model->transform().SetParent(&v.transform(), false);
        model->AddComponent<engine::BoxCollider>();
        v.animator = model->AddComponent<engine::Animator>();
    });
    const int e = Create(*horseman, {}, 1);
    CharacterView* view = world.Get<Character>(e).view.get();
    engine::Transform& model = view->animator->transform();
    Kill(e);
    RunDeaths();

    // Death switches off the collider on the unit's root only; the one on the animated child keeps
    // its state.
    EXPECT_FALSE(view->GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_TRUE(model.GetComponent<engine::BoxCollider>()->enabled());
    ASSERT_EQ(CountOf<CharacterDeadRemove>(), 1);
    // RunDeaths does not move tweens, so the slide is advanced by hand. It shifts the model within
    // its parent along x alone.
    engine::Tweens::Advance(3, 3);
    const engine::Vector3 slid = model.localPosition();
    EXPECT_NEAR(slid.x, 0.245f, 1e-5f);
    EXPECT_NEAR(slid.y, 0.0f, 1e-5f);
    EXPECT_NEAR(slid.z, 0.0f, 1e-5f);
}

TEST_F(DeathTest, BodyLiesThenSinksThenGoesOnStepsThatSubtractTheWholeAccumulatedTime) {
    const int e = Create(*unit, {2, 0, 7}, 1);
    CharacterView* view = world.Get<Character>(e).view.get();
    Kill(e);
    Frame(0.01f);  // the death; the removal step only accumulates
    int body = -1;
    // The body's record is looked up by filter because the unit's own entity does not survive its
    // death. If none is found, body stays -1 and the assert stops the test before it is used.
    for (auto b : world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<CharacterDeadRemove>>>()) body = b;
    ASSERT_GE(body, 0);
    // Held by reference to watch the record change from frame to frame. It must not be read after
    // the last frame below, which removes the record.
    const CharacterDeadRemove& record = world.Get<CharacterDeadRemove>(body);
    EXPECT_FLOAT_EQ(record.delay, 3.0f);

    Frame(0.99f);  // 1 s accumulated: one step of 1 s, 0.1 s kept
    EXPECT_NEAR(record.delay, 2.0f, 1e-5f);
    Frame(0.25f);  // 0.35 s: the kept 0.1 s counts again
    EXPECT_NEAR(record.delay, 1.65f, 1e-5f);
    EXPECT_EQ(record.state, 0);

    // 1.7 s is more than the 1.65 s left, so the lying state ends in this step and delay is set
    // anew for the sinking.
    Frame(1.7f);  // the body starts sinking 2 units over 2 s
    EXPECT_EQ(record.state, 1);
    EXPECT_NEAR(record.delay, 2.1f, 1e-5f);
    // The sinking is a tween, moved here by hand from y 0 to -2. The record's 2.1 s outlasts these
    // 2 s, so the object is not yet due for destruction.
    engine::Tweens::Advance(2, 2);
    EXPECT_NEAR(view->transform().position().y, -2.0f, 1e-4f);
    EXPECT_FALSE(view->gameObject().isDestroyPending());

    Frame(2.2f);
    // Destruction is only pending at this point, which is why view can still be read.
    EXPECT_TRUE(view->gameObject().isDestroyPending());
    EXPECT_EQ(CountOf<CharacterDeadRemove>(), 0);
}

TEST_F(DeathTest, DoorAtZeroHealthFallsOnceAndStopsBeingATarget) {
    engine::GameObject* doorObject = engine::GameObject::Create("Door");
    sceneData->door = &doorObject->transform();
    const int door = world.NewEntity();
    world.Get<Door>(door);
    world.Get<Health>(door).cur = 0;
    game.doorTarget = {world.Pack(door), &doorObject->transform()};
    world.Get<HealthZeroEvent>(door);
    // Covers the event on an entity that fits no kind of death: it must be passed over and left
    // alive.
    const int stray = world.NewEntity();  // neither a character nor the door
    world.Get<Health>(stray);
    world.Get<HealthZeroEvent>(stray);

    Frame(0.1f);
    EXPECT_FALSE(doorObject->activeSelf());
    EXPECT_EQ(CountOf<DoorDestroyEvent>(), 1);
    EXPECT_FALSE(game.doorTarget.IsAlive());
    EXPECT_TRUE(world.IsEntityAlive(stray));
    // Both team lists are empty here, yet neither battle-end signal may come from a door or a
    // stray entity. A sum of zero checks both at once.
    EXPECT_EQ(CountOf<EnemyAllDeadEvent>() + CountOf<WavePointSkipTimerCmd>(), 0);
    // The health event went at the end of the first frame, so a second frame finds nothing to
    // bring the door down again.
    Frame(0.1f);
    EXPECT_EQ(CountOf<DoorDestroyEvent>(), 0);
}

// Show and Hide post commands on entities of their own, so several can wait for one character. The
// effect in use is recorded on the character itself in CharacterTopFx.
class TopFxTest : public DeathTest {
protected:
    // The object serves only to make the template and is destroyed at once, so no stray Fx stays
    // in the scene.
    std::shared_ptr<engine::Template> fx = [] {
        engine::GameObject* original = engine::GameObject::Create("Fx");
        auto made = engine::Template::FromObject(*original);
        engine::DestroyImmediate(original);
        return made;
    }();
    void Show(int character) {
        world.Get<CharacterTopFxShow>(world.NewEntity())
            .Init(engine::AssetRef<engine::Template>("fx", fx), world.Pack(character));
    }
    void Hide(int character) {
        world.Get<CharacterTopFxHide>(world.NewEntity()).entity = world.Pack(character);
    }
    // Has is asked first because Get adds a missing component, which would make a unit without an
    // effect look as if it had one.
    engine::Transform* EffectOf(int character) {
        return world.Has<CharacterTopFx>(character) ? world.Get<CharacterTopFx>(character).transform.get()
                                                    : nullptr;
    }
};

TEST_F(TopFxTest, EffectFollowsTheTopPointAndAHideBeforeAShowReusesTheSameInstance) {
    auto withPoint = ViewTemplate([](CharacterView& v) {
        engine::GameObject* top = engine::GameObject::Create("Top");
        top->transform().SetParent(&v.transform(), false);
        top->transform().SetLocalPosition({0, 2, 0});
        // The point is 2 above the unit's root, so a unit at (3, 0, 4) has its effect at (3, 2,
        // 4).
        v.topFxPoint = &top->transform();
    });
    const int a = Create(*withPoint, {3, 0, 4}, 0);
    Show(a);
    Frame(0.1f);
    engine::Transform* first = EffectOf(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->position(), engine::Vector3(3, 2, 4));
    world.Get<Character>(a).view->transform().SetPosition({5, 0, 4});
    Frame(0.1f);
    EXPECT_EQ(first->position(), engine::Vector3(5, 2, 4));

    Hide(a);
    Show(a);  // leaving one aura and entering another in one frame
    Frame(0.1f);
    EXPECT_EQ(EffectOf(a), first);  // handed back first, so the pool gives the same one again
    EXPECT_EQ(CountOf<CharacterTopFxShow>() + CountOf<CharacterTopFxHide>(), 0);
}

TEST_F(TopFxTest, CommandsThatCannotApplyWait) {
    const int a = Create(*unit, {}, 0);
    Show(a);
    Frame(0.1f);
    Show(a);  // a second effect waits for the first to go
    Frame(0.1f);
    EXPECT_EQ(CountOf<CharacterTopFxShow>(), 1);
    // Hides run before shows within a frame, so this frees the unit and the show left from the
    // frame before applies at once.
    Hide(a);
    Frame(0.1f);  // hide, then the waiting show applies
    EXPECT_NE(EffectOf(a), nullptr);
    EXPECT_EQ(CountOf<CharacterTopFxShow>(), 0);

    const int b = Create(*unit, {}, 0);
    Hide(b);  // nothing to hide yet: it takes the next effect, a frame after it is shown
    Frame(0.1f);
    Show(b);
    // The hide step has already passed when the show step gives b its effect, so the waiting hide
    // first finds it in the next frame.
    Frame(0.1f);
    EXPECT_NE(EffectOf(b), nullptr);
    Frame(0.1f);
    EXPECT_EQ(EffectOf(b), nullptr);
    EXPECT_EQ(CountOf<CharacterTopFxHide>(), 0);
}

TEST_F(TopFxTest, DyingUnitHandsItsEffectBackToThePool) {
    const int a = Create(*unit, {}, 1);
    Show(a);
    Frame(0.1f);
    ASSERT_NE(EffectOf(a), nullptr);
    // The only instance is in use, so none is idle. After the death the count of 1 shows that it
    // was returned to the pool and not destroyed with the unit.
    EXPECT_EQ(pools.fx.GetPoolContainer(*fx).idleCount(), 0);
    Kill(a);
    Frame(0.1f);
    EXPECT_EQ(pools.fx.GetPoolContainer(*fx).idleCount(), 1);
}

}  // namespace
}  // namespace Client
