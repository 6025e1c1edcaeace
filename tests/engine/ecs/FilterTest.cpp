// Filter membership and the deferral of entries and exits while iterations run.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/ecs/Ecs.h"

namespace ecs = engine::ecs;

namespace {

struct Position {
    float x = 0.0f;
};
struct Velocity {
    float x = 0.0f;
};
struct Frozen {};

using Moving = ecs::Filter<ecs::Inc<Position, Velocity>, ecs::Exc<Frozen>>;

std::vector<int> Members(ecs::FilterBase& filter) {
    std::vector<int> out;
    for (int e : filter) out.push_back(e);
    std::sort(out.begin(), out.end());
    return out;
}

class FilterTest : public testing::Test {
protected:
    int Mover(float x, float v) {
        const int e = world.NewEntity();
        world.Get<Position>(e).x = x;
        world.Get<Velocity>(e).x = v;
        return e;
    }

    ecs::World world;
};

TEST_F(FilterTest, CreatedLateItFindsExistingEntitiesAndFollowsChanges) {
    const int a = Mover(0, 1);
    const int b = Mover(0, 2);
    const int onlyPosition = world.NewEntity();
    world.Get<Position>(onlyPosition);
    const int frozen = Mover(0, 3);
    world.Get<Frozen>(frozen);

    Moving& filter = world.GetFilter<Moving>();
    EXPECT_EQ(&filter, &world.GetFilter<Moving>());
    EXPECT_EQ(Members(filter), (std::vector<int>{a, b}));

    world.Get<Velocity>(onlyPosition);  // gains the missing include
    world.Del<Frozen>(frozen);          // loses the exclude
    world.Get<Frozen>(a);               // gains the exclude
    world.Del<Velocity>(b);             // loses an include
    EXPECT_EQ(Members(filter), (std::vector<int>{onlyPosition, frozen}));

    world.DestroyEntity(onlyPosition);
    EXPECT_EQ(Members(filter), (std::vector<int>{frozen}));
}

TEST_F(FilterTest, TypedAccessReachesTheEntitysComponents) {
    for (int i = 0; i < 10; ++i) Mover(static_cast<float>(i), 0.5f);
    Moving& filter = world.GetFilter<Moving>();
    for (int e : filter) filter.Get1(e).x += filter.Get2(e).x;
    for (int e : filter) EXPECT_EQ(world.Get<Position>(e).x, static_cast<float>(e) + 0.5f);
    EXPECT_EQ(&filter.GetPool<1>(), &world.GetPool<Velocity>());
}

// Item access reads slots cached in the filter; removals move pool slots around underneath.
TEST_F(FilterTest, ItemAccessFollowsComponentsMovedByRemovals) {
    std::vector<int> movers;
    for (int i = 0; i < 12; ++i) movers.push_back(Mover(static_cast<float>(i), static_cast<float>(100 + i)));
    Moving& filter = world.GetFilter<Moving>();
    // Reshuffle both pools: remove and re-add some components out of order.
    for (int i : {3, 0, 7}) {
        world.Del<Position>(movers[static_cast<std::size_t>(i)]);
        world.Get<Position>(movers[static_cast<std::size_t>(i)]).x = static_cast<float>(i);
    }
    world.DestroyEntity(movers[5]);
    world.Del<Velocity>(movers[9]);
    int visited = 0;
    for (auto e : filter) {
        ++visited;
        EXPECT_EQ(filter.Get1(e).x, static_cast<float>(e)) << "entity " << e.entity;
        EXPECT_EQ(filter.Get2(e).x, static_cast<float>(100 + e)) << "entity " << e.entity;
        EXPECT_EQ(&filter.Get1(e), &world.Get<Position>(e));
    }
    EXPECT_EQ(visited, 10);

    // During the loop: a later member loses a component and another is destroyed, moving slots.
    // Their items then reach the scratch slot, and nobody else's data is touched.
    const int losesVelocity = filter.Entity(filter.Count() - 1);
    const int destroyed = filter.Entity(filter.Count() - 2);
    for (auto e : filter) {
        if (e.index == 0) {
            world.Del<Velocity>(losesVelocity);
            world.DestroyEntity(destroyed);
        }
        if (e == losesVelocity || e == destroyed) {
            filter.Get2(e).x = -1.0f;  // scratch
            continue;
        }
        filter.Get1(e).x += filter.Get2(e).x;
    }
    for (int e : movers) {
        if (e == losesVelocity || e == destroyed || e == movers[5] || e == movers[9]) continue;
        EXPECT_EQ(world.Get<Position>(e).x, static_cast<float>(e + 100 + e)) << "entity " << e;
        EXPECT_EQ(world.Get<Velocity>(e).x, static_cast<float>(100 + e)) << "entity " << e;
    }
    EXPECT_FALSE(filter.Contains(losesVelocity));
    EXPECT_FALSE(filter.Contains(destroyed));
}

TEST_F(FilterTest, EntriesAndExitsDuringIterationApplyWhenItEnds) {
    const int a = Mover(0, 1);
    const int b = Mover(0, 1);
    Moving& filter = world.GetFilter<Moving>();
    int visited = 0;
    int added = -1;
    for (int e : filter) {
        ++visited;
        if (e == a) {
            world.Get<Frozen>(b);  // b leaves...
            added = Mover(0, 1);   // ...a new one enters
            EXPECT_EQ(filter.Count(), 2);
            EXPECT_TRUE(filter.Contains(b));
            EXPECT_FALSE(filter.Contains(added));
        }
    }
    EXPECT_EQ(visited, 2);  // the count taken at the start; b still visited
    EXPECT_EQ(Members(filter), (std::vector<int>{a, added}));
}

TEST_F(FilterTest, NestedIterationsDeferUntilTheOutermostEnds) {
    const int a = Mover(0, 1);
    const int b = Mover(0, 1);
    Moving& filter = world.GetFilter<Moving>();
    std::vector<int> created;
    for (int outer : filter) {
        for (int inner : filter) {
            if (outer == a && inner == b) {
                world.DestroyEntity(a);
                created.push_back(Mover(0, 1));  // reuses a's slot
            }
        }
        EXPECT_EQ(filter.Count(), 2);  // inner loop ended, outer still running
    }
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0], a);  // same slot, new generation: leave then enter replays to "member"
    EXPECT_EQ(Members(filter), (std::vector<int>{a, b}));

    // Enter then leave within one iteration leaves no trace.
    for (int e : filter) {
        if (e == b) {
            const int brief = Mover(0, 1);
            world.DestroyEntity(brief);
        }
    }
    EXPECT_EQ(Members(filter), (std::vector<int>{a, b}));
}

TEST_F(FilterTest, IndexLoopUnderLockAndEarlyBreakReleaseCorrectly) {
    Mover(0, 1);
    Mover(0, 1);
    Moving& filter = world.GetFilter<Moving>();
    {
        auto lock = filter.Lock();
        const int count = filter.Count();
        for (int i = 0; i < count; ++i) world.Get<Frozen>(filter.Entity(i));
        EXPECT_EQ(filter.Count(), 2);
    }
    EXPECT_TRUE(filter.IsEmpty());

    const int c = Mover(0, 1);
    for (int e : filter) {
        (void)e;
        break;  // the iterator's end of life must still unlock
    }
    world.Get<Frozen>(c);
    EXPECT_TRUE(filter.IsEmpty());
}

TEST_F(FilterTest, OtherFiltersOverTheSameTypesStayConsistent) {
    auto& positions = world.GetFilter<ecs::Filter<ecs::Inc<Position>>>();
    auto& frozen = world.GetFilter<ecs::Filter<ecs::Inc<Frozen, Position>>>();
    std::vector<int> movers;
    for (int i = 0; i < 20; ++i) movers.push_back(Mover(0, 1));
    for (int e : positions) {
        if (e % 2 == 0) world.Get<Frozen>(e);
        if (e % 3 == 0) world.DestroyEntity(e);
    }
    for (int e : movers) {
        const bool alive = world.IsEntityAlive(e);
        EXPECT_EQ(positions.Contains(e), alive);
        EXPECT_EQ(frozen.Contains(e), alive && e % 2 == 0);
        EXPECT_EQ(world.GetFilter<Moving>().Contains(e), alive && e % 2 != 0);
    }
}

}  // namespace
