// Entities, handles, components and reset behaviour of engine::ecs::World.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ecs/Ecs.h"

namespace ecs = engine::ecs;

namespace {

// Exercises World from creating entities to using them after the world is gone. An entity is an
// int naming a slot that is reused after destruction, and Pack ties the id to its generation and
// world, so a handle stays dead when the slot gets a new owner. Get adds a component when it is
// absent and returns the existing one otherwise, and deleting the last component destroys the
// entity. Mutations with bad ids are skipped and, with kDebugChecks on, reported on stderr, which
// is why some tests capture it.
struct Health {
    int value = 0;
};
struct Name {
    std::string text;
};
struct Marker {};

// Reset routine as a static member: a removed-and-re-added component starts from these values.
struct Unit {
    int hp = 0;
    bool needInit = false;
    std::string label;
    // These values differ from the member initialisers (0, false, empty), so a test can tell this
    // routine from plain value-initialisation.
    static void AutoReset(Unit& c) {
        c.hp = 100;
        c.needInit = true;
        c.label = "fresh";
    }
};

// Reset routine as a non-static member.
struct Timer {
    float seconds = 0.0f;
    void AutoReset(Timer& c) { c.seconds = -1.0f; }
};

TEST(WorldEntities, HandleIsAliveUntilDestroyAndStaysDeadAfterSlotReuse) {
    ecs::World world;
    const int e = world.NewEntity();
    world.Get<Health>(e).value = 5;
    const ecs::EntityHandle handle = world.Pack(e);
    EXPECT_TRUE(handle.IsAlive());
    int unpacked = -1;
    ASSERT_TRUE(handle.Unpack(world, unpacked));
    EXPECT_EQ(unpacked, e);

    world.DestroyEntity(e);
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_FALSE(handle.Unpack(unpacked));

    const int reused = world.NewEntity();
    // Stops the test if the slot is not reused, because the checks below mean something just when
    // old and new entity share an id.
    ASSERT_EQ(reused, e);  // same slot, next generation
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_TRUE(world.Pack(reused).IsAlive());
    EXPECT_NE(world.Pack(reused), handle);

    EXPECT_FALSE(ecs::EntityHandle().IsAlive());
    // An id that was not created can still be packed; the result is a dead handle, not an error.
    EXPECT_FALSE(world.Pack(12345).IsAlive());
}

TEST(WorldEntities, HandleOfAnotherWorldDoesNotUnpackHere) {
    ecs::World a;
    ecs::World b;
    const ecs::EntityHandle inA = a.Pack(a.NewEntity());
    // Gives b an entity with the same id and generation as the one in a, so the world is the one
    // thing left that can make the handle fail there.
    b.NewEntity();
    int e = -1;
    EXPECT_TRUE(inA.Unpack(a, e));
    EXPECT_FALSE(inA.Unpack(b, e));
    EXPECT_EQ(inA.GetWorld(), &a);
}

TEST(WorldEntities, GenerationWrapsFrom65535ToOneNeverZero) {
    ecs::World world;
    int e = world.NewEntity();
    ASSERT_EQ(world.Generation(e), 1);
    // The generation starts at 1 and each destroy and create pair raises it by one, so 65534
    // rounds reach 65535. The same slot is used throughout because it is the one that was freed
    // last.
    for (int i = 1; i < 65535; ++i) {
        world.DestroyEntity(e);
        e = world.NewEntity();
    }
    ASSERT_EQ(world.Generation(e), 65535);
    const ecs::EntityHandle last = world.Pack(e);
    world.DestroyEntity(e);
    // The generation moves on at destruction, not at the next creation, so the handle is dead at
    // once. After 65535 it goes to 1 and skips 0.
    EXPECT_EQ(world.Generation(e), 1);
    EXPECT_FALSE(last.IsAlive());
    e = world.NewEntity();
    EXPECT_EQ(world.Generation(e), 1);
    EXPECT_TRUE(world.Pack(e).IsAlive());
}

TEST(WorldEntities, FreedSlotsAreReusedLastFreedFirst) {
    ecs::World world;
    const int a = world.NewEntity();
    const int b = world.NewEntity();
    const int c = world.NewEntity();
    world.DestroyEntity(a);
    world.DestroyEntity(c);
    world.DestroyEntity(b);
    // Freed in the order a, c, b, so handed out as b, c, a. With the free slots used up, the next
    // entity gets a new slot, 3, after 0, 1 and 2.
    EXPECT_EQ(world.NewEntity(), b);
    EXPECT_EQ(world.NewEntity(), c);
    EXPECT_EQ(world.NewEntity(), a);
    EXPECT_EQ(world.NewEntity(), 3);
}

TEST(WorldEntities, GrowsPastInitialCapacities) {
    ecs::WorldConfig config;
    // Capacities this small make the entity table, the pools and the per-entity component lists
    // all grow while 100 entities with three components each are added.
    config.entities = 2;
    config.poolDenseSize = 1;
    config.entityComponentsSize = 1;
    ecs::World world(config);
    std::vector<ecs::EntityHandle> handles;
    for (int i = 0; i < 100; ++i) {
        const int e = world.NewEntity();
        world.Get<Health>(e).value = i;
        world.Get<Name>(e).text = "unit " + std::to_string(i);
        world.Get<Marker>(e);
        handles.push_back(world.Pack(e));
    }
    // Reads back in a second pass, after all growth is done, so values and handles stored before a
    // reallocation are checked as well.
    for (int i = 0; i < 100; ++i) {
        int e = -1;
        ASSERT_TRUE(handles[static_cast<std::size_t>(i)].Unpack(e));
        EXPECT_EQ(world.Get<Health>(e).value, i);
        EXPECT_EQ(world.Get<Name>(e).text, "unit " + std::to_string(i));
        EXPECT_EQ(world.ComponentCount(e), 3);
    }
}

TEST(WorldComponents, GetAddsOnceHasAndDelFollowIt) {
    ecs::World world;
    const int e = world.NewEntity();
    EXPECT_FALSE(world.Has<Health>(e));
    world.Get<Health>(e).value = 7;
    world.Get<Marker>(e);
    EXPECT_TRUE(world.Has<Health>(e));
    EXPECT_EQ(world.Get<Health>(e).value, 7);  // no second component, same data
    EXPECT_EQ(world.ComponentCount(e), 2);
    EXPECT_EQ(world.GetPool<Health>().Count(), 1);

    // Marker is still on the entity, so it survives this removal.
    world.Del<Health>(e);
    EXPECT_FALSE(world.Has<Health>(e));
    EXPECT_TRUE(world.IsEntityAlive(e));
    world.Del<Health>(e);  // absent: nothing happens
    EXPECT_TRUE(world.IsEntityAlive(e));
}

TEST(WorldComponents, RemovingTheLastComponentDestroysTheEntity) {
    ecs::World world;
    const int e = world.NewEntity();
    world.Get<Health>(e);
    world.Get<Marker>(e);
    const ecs::EntityHandle handle = world.Pack(e);
    world.Del<Marker>(e);
    EXPECT_TRUE(handle.IsAlive());
    // Health is the last component left, so this call ends the entity as well, without
    // DestroyEntity.
    world.Del<Health>(e);
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_EQ(world.EntityCount(), 0);
}

TEST(WorldComponents, DestroyEntityRemovesEveryComponentAndKeepsOthersIntact) {
    ecs::World world;
    std::vector<int> entities;
    for (int i = 0; i < 4; ++i) {
        const int e = world.NewEntity();
        // Forty characters are more than common string implementations store inline, so a
        // component that is moved or released wrongly would damage real heap memory. Each entity
        // has its own letter, which shows mixed-up components.
        world.Get<Name>(e).text = std::string(40, static_cast<char>('a' + i));  // heap-allocated strings
        world.Get<Health>(e).value = i;
        entities.push_back(e);
    }
    // Takes one from the middle, so the pools have a hole to close while the components of the
    // others must stay with their owners.
    world.DestroyEntity(entities[1]);
    EXPECT_FALSE(world.Has<Name>(entities[1]));
    EXPECT_EQ(world.GetPool<Name>().Count(), 3);
    EXPECT_EQ(world.GetPool<Health>().Count(), 3);
    for (int i : {0, 2, 3}) {
        EXPECT_EQ(world.Get<Name>(entities[static_cast<std::size_t>(i)]).text,
                  std::string(40, static_cast<char>('a' + i)));
        EXPECT_EQ(world.Get<Health>(entities[static_cast<std::size_t>(i)]).value, i);
    }
}

// Reset on a fresh slot, on removal (also when another component is moved into the hole) and
// value-initialisation for types without a reset routine.
TEST(WorldComponents, ResetRunsOnNewSlotsAndOnRemoval) {
    ecs::World world;
    const int a = world.NewEntity();
    const int b = world.NewEntity();
    // Keeps a alive later on, when its Unit, Timer, Health and Name are all deleted. Without
    // Marker the last of those calls would destroy a, and adding the components again would be
    // rejected.
    world.Get<Marker>(a);
    world.Get<Marker>(b);

    const Unit& fresh = world.Get<Unit>(a);
    EXPECT_EQ(fresh.hp, 100);
    EXPECT_TRUE(fresh.needInit);
    EXPECT_EQ(fresh.label, "fresh");
    EXPECT_EQ(world.Get<Timer>(a).seconds, -1.0f);

    // Every field gets a value that differs from the reset one, so leftovers would be visible
    // after removal.
    world.Get<Unit>(a) = {1, false, "a"};
    world.Get<Unit>(b) = {2, false, "b"};
    world.Get<Timer>(a).seconds = 3.0f;
    world.Get<Health>(a).value = 9;
    world.Get<Name>(a).text = "gone";

    world.Del<Unit>(a);  // b's component moves into a's slot
    EXPECT_EQ(world.Get<Unit>(b).hp, 2);
    EXPECT_EQ(world.Get<Unit>(b).label, "b");
    world.Del<Timer>(a);
    world.Del<Health>(a);
    world.Del<Name>(a);

    // Expects 100 from AutoReset, neither the 1 written to a earlier nor the 2 that belongs to b.
    const Unit& readded = world.Get<Unit>(a);
    EXPECT_EQ(readded.hp, 100);
    EXPECT_TRUE(readded.needInit);
    EXPECT_EQ(readded.label, "fresh");
    EXPECT_EQ(world.Get<Timer>(a).seconds, -1.0f);
    // Health and Name have no reset routine, so they return to their default values, 0 and an
    // empty text, instead of 9 and "gone".
    EXPECT_EQ(world.Get<Health>(a).value, 0);
    EXPECT_EQ(world.Get<Name>(a).text, "");

    // Destroying an entity resets its components too.
    world.Get<Unit>(b).hp = 55;
    world.DestroyEntity(b);
    // Adding a Unit right after the destruction must give 100, not the 55 that b left behind.
    const int c = world.NewEntity();
    EXPECT_EQ(world.Get<Unit>(c).hp, 100);
}

TEST(WorldLifetime, DestroyedWorldMakesEveryHandleDeadAndRejectsMutations) {
    ecs::World world;
    std::vector<ecs::EntityHandle> handles;
    for (int i = 0; i < 5; ++i) {
        const int e = world.NewEntity();
        world.Get<Health>(e).value = i;
        handles.push_back(world.Pack(e));
    }
    const ecs::WorldRef ref = world.Ref();
    // Ends the world while the C++ object still exists, so its methods can still be called and
    // must answer for a destroyed world.
    world.Destroy();
    EXPECT_FALSE(world.IsAlive());
    EXPECT_EQ(world.EntityCount(), 0);
    EXPECT_EQ(ref.Get(), nullptr);
    for (const ecs::EntityHandle& h : handles) {
        EXPECT_FALSE(h.IsAlive());
        EXPECT_EQ(h.GetWorld(), nullptr);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(world.NewEntity(), -1);
    // A rejected Get still returns a reference that can be written to; the value does not become a
    // component, as the next check shows.
    world.Get<Health>(0).value = 1;
    EXPECT_FALSE(world.Has<Health>(0));
    const std::string err = testing::internal::GetCapturedStderr();
    if (ecs::kDebugChecks) {
        EXPECT_NE(err.find("destroyed"), std::string::npos) << err;
    }
}

TEST(WorldLifetime, HandlesOutliveADeletedWorld) {
    auto world = std::make_unique<ecs::World>();
    const int e = world->NewEntity();
    world->Get<Health>(e);
    const ecs::EntityHandle handle = world->Pack(e);
    world.reset();
    EXPECT_FALSE(handle.IsAlive());  // no read of the freed world (AddressSanitizer would tell)

    // A new world in the same table slot does not revive old handles.
    ecs::World next;
    const int n = next.NewEntity();
    next.Get<Health>(n);
    // Old and new entity have the same id, so the id alone cannot be what keeps the old handle
    // dead.
    EXPECT_EQ(n, e);
    EXPECT_FALSE(handle.IsAlive());
}

// Mutations through stale or impossible ids are skipped (and reported with debug checks on).
TEST(WorldMisuse, MutationsOfDeadOrOutOfRangeEntitiesAreRejected) {
    // One misuse: call receives the world and an id that has already been destroyed, and message
    // is a part of the report expected with debug checks on.
    struct Case {
        const char* name;
        std::function<void(ecs::World&, int dead)> call;
        const char* message;
    };
    // The first entry names entity 0 in its message, which holds because each case starts with a
    // new world whose first entity is the one destroyed. The entries that write through Get also
    // check that a rejected call returns something writable.
    const std::vector<Case> cases = {
        {"get on dead", [](ecs::World& w, int dead) { w.Get<Health>(dead).value = 3; },
         "World::Get<(anonymous namespace)::Health> rejected: entity 0 is not alive"},
        {"del on dead", [](ecs::World& w, int dead) { w.Del<Health>(dead); }, "World::Del"},
        {"destroy dead", [](ecs::World& w, int dead) { w.DestroyEntity(dead); }, "is not alive"},
        {"get out of range", [](ecs::World& w, int) { w.Get<Name>(1000000).text = "x"; }, "out of range"},
        {"negative id", [](ecs::World& w, int) { w.Get<Marker>(-1); }, "entity -1 is out of range"},
        {"pool get on dead", [](ecs::World& w, int dead) { w.GetPool<Health>().Get(dead).value = 1; },
         "not alive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ecs::World world;
        const int dead = world.NewEntity();
        world.DestroyEntity(dead);
        testing::internal::CaptureStderr();
        c.call(world, dead);
        const std::string err = testing::internal::GetCapturedStderr();
        // The entity was destroyed beforehand, so all counts must still be zero: a rejected call
        // may neither revive it nor leave a component in a pool.
        EXPECT_EQ(world.EntityCount(), 0);
        EXPECT_EQ(world.GetPool<Health>().Count(), 0);
        EXPECT_EQ(world.GetPool<Name>().Count(), 0);
        EXPECT_EQ(world.GetPool<Marker>().Count(), 0);
        if (ecs::kDebugChecks) {
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        } else {
            // Without debug checks the mutation is skipped in silence, so not a single character
            // may be written.
            EXPECT_EQ(err, "");
        }
    }
}

TEST(WorldMisuse, QueriesOnBadIdsAnswerNotAlive) {
    ecs::World world;
    // The world is empty, so even 0 names no entity; the others cover a negative id, a small
    // unused one and 1073741824, far past the slots in use. Packing such an id gives a dead
    // handle.
    for (int id : {-1, 0, 7, 1 << 30}) {
        EXPECT_FALSE(world.IsEntityAlive(id));
        EXPECT_FALSE(world.Has<Health>(id));
        EXPECT_EQ(world.ComponentCount(id), 0);
        EXPECT_FALSE(world.Pack(id).IsAlive());
    }
}

}  // namespace
