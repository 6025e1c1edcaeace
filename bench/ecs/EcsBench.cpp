// Costs of the ECS primitives, and filter iteration against plain packed arrays (the floor: the
// same loop with no framework at all). Every benchmark reports heap allocations per operation,
// counted by the replaced global operator new (AllocationCounter.cpp); after warm-up they should be 0.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ecs/AllocationCounter.h"
#include "engine/ecs/Ecs.h"

namespace ecs = engine::ecs;

namespace {

struct Position {
    float x = 0, y = 0, z = 0;
};
struct Velocity {
    float x = 0, y = 0, z = 0;
};
struct Mass {
    float value = 1.0f;
};
// Empty on purpose: it holds an entity alive without adding data to the measured work.
struct Marker {};

constexpr int kMillion = 1'000'000;

// Runs `op` once per iteration and reports allocations made during the timed loop per iteration.
template <class Op>
void Measure(benchmark::State& state, Op&& op) {
    // Read after the caller's setup, so allocations made while building worlds, pools and filters
    // stay out of the result.
    const long long before = bench::AllocationCount();
    for (auto _ : state) op();
    // kAvgIterations divides the difference by the iteration count: 3 allocations over 1000
    // iterations show as 0.003, so a nonzero value can come from a single early growth.
    state.counters["allocs_per_op"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
}

// Turns the time of a whole pass into time per entity; count must be the number of entities one
// iteration visits.
void PerEntity(benchmark::State& state, int count) {
    // The rate flag yields count times iterations divided by elapsed time, and kInvert flips that
    // into seconds per entity. A pass over 1,000,000 entities taking 2 ms is reported as 2 ns.
    state.counters["per_entity"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CreateDestroyEntity(benchmark::State& state) {
    ecs::World world;
    world.DestroyEntity(world.NewEntity());  // warm the slot
    Measure(state, [&] {
        const int e = world.NewEntity();
        benchmark::DoNotOptimize(e);
        world.DestroyEntity(e);
    });
}
BENCHMARK(BM_CreateDestroyEntity);

// With a component and a filter watching it: the usual life of an event entity.
void BM_CreateAddDestroyEntity(benchmark::State& state) {
    ecs::World world;
    // Fetched before timing so that the filter already exists and has to follow each entity that
    // gains or loses Position in the loop.
    auto& filter = world.GetFilter<ecs::Filter<ecs::Inc<Position>>>();
    world.DestroyEntity(world.NewEntity());
    Measure(state, [&] {
        const int e = world.NewEntity();
        // Get adds the component when the entity lacks it, so this is the step that brings the
        // entity into the filter.
        world.Get<Position>(e).x = 1.0f;
        world.DestroyEntity(e);
    });
    benchmark::DoNotOptimize(filter.Count());
}
BENCHMARK(BM_CreateAddDestroyEntity);

void BM_AddDelComponent(benchmark::State& state) {
    ecs::World world;
    const int e = world.NewEntity();
    world.Get<Marker>(e);  // keeps the entity alive between Del and the next add
    // Asks for the pool up front so that its creation isn't charged to the first timed add.
    world.GetPool<Position>();
    // Argument 0 measures the pool work alone; argument 1 adds the upkeep of one filter.
    if (state.range(0) != 0) {
        // Velocity stays on the entity for the whole run, so adding or removing Position alone
        // decides whether the filter matches.
        world.Get<Velocity>(e);
        world.GetFilter<ecs::Filter<ecs::Inc<Position, Velocity>>>();  // add enters it, del leaves it
    }
    Measure(state, [&] {
        world.Get<Position>(e).x = 1.0f;
        world.Del<Position>(e);
    });
}
BENCHMARK(BM_AddDelComponent)->ArgName("with_filter")->Arg(0)->Arg(1);

void BM_GetExistingComponent(benchmark::State& state) {
    ecs::World world;
    std::vector<int> entities;
    for (int i = 0; i < 1024; ++i) {
        entities.push_back(world.NewEntity());
        world.Get<Position>(entities.back());
    }
    std::size_t i = 0;
    Measure(state, [&] {
        Position& p = world.Get<Position>(entities[i]);
        benchmark::DoNotOptimize(p);
        // The mask works as a modulo because 1024 is a power of two: 1023 + 1 = 1024, and 1024 &
        // 1023 is 0. Changing the entity count means changing the mask too.
        i = (i + 1) & 1023;
    });
}
BENCHMARK(BM_GetExistingComponent);

// A world of one million entities with Position, Velocity and Mass.
struct BigWorld {
    // Each entity gets all three components, so the one-, two- and three-component filters match
    // the same million entities and their times can be compared.
    BigWorld() {
        for (int i = 0; i < kMillion; ++i) {
            const int e = world.NewEntity();
            world.Get<Position>(e).x = static_cast<float>(i);
            world.Get<Velocity>(e) = {1.0f, 2.0f, 3.0f};
            world.Get<Mass>(e).value = 2.0f;
        }
    }
    ecs::World world;
};

// Built on the first call and then shared, so the million entities are created once per process.
// Benchmarks call it before Measure, which keeps the build out of the timing. Position values
// carry over from one benchmark to the next, so no loop may depend on their starting values.
BigWorld& Big() {
    static BigWorld big;
    return big;
}

void BM_Iterate1(benchmark::State& state) {
    auto& filter = Big().world.GetFilter<ecs::Filter<ecs::Inc<Position>>>();
    Measure(state, [&] {
        for (auto e : filter) filter.Get1(e).x += 1.0f;
        // Makes the compiler treat the stored values as observed, so it can't drop the writes or
        // merge them across iterations.
        benchmark::ClobberMemory();
    });
    PerEntity(state, filter.Count());
}
BENCHMARK(BM_Iterate1)->Unit(benchmark::kMillisecond);

void BM_Iterate2(benchmark::State& state) {
    auto& filter = Big().world.GetFilter<ecs::Filter<ecs::Inc<Position, Velocity>>>();
    Measure(state, [&] {
        for (auto e : filter) {
            // Get1 and Get2 follow the order of the types in Inc, so reordering that list would
            // change what they return.
            Position& p = filter.Get1(e);
            const Velocity& v = filter.Get2(e);
            p.x += v.x;
            p.y += v.y;
            p.z += v.z;
        }
        benchmark::ClobberMemory();
    });
    PerEntity(state, filter.Count());
}
BENCHMARK(BM_Iterate2)->Unit(benchmark::kMillisecond);

// The same loop written against the pools, as a system holding Pool<T>* fields would.
void BM_Iterate2Pools(benchmark::State& state) {
    ecs::World& world = Big().world;
    auto& filter = world.GetFilter<ecs::Filter<ecs::Inc<Position, Velocity>>>();
    // Both pools are looked up once outside the loop, leaving one access by entity per component
    // inside it.
    auto& positions = world.GetPool<Position>();
    auto& velocities = world.GetPool<Velocity>();
    Measure(state, [&] {
        for (int e : filter) {
            Position& p = positions.Get(e);
            const Velocity& v = velocities.Get(e);
            p.x += v.x;
            p.y += v.y;
            p.z += v.z;
        }
        benchmark::ClobberMemory();
    });
    PerEntity(state, filter.Count());
}
BENCHMARK(BM_Iterate2Pools)->Unit(benchmark::kMillisecond);

void BM_Iterate3(benchmark::State& state) {
    auto& filter = Big().world.GetFilter<ecs::Filter<ecs::Inc<Position, Velocity, Mass>>>();
    Measure(state, [&] {
        for (auto e : filter) {
            Position& p = filter.Get1(e);
            const Velocity& v = filter.Get2(e);
            // Copied to a local so that the stores into p can't force the compiler to reload the
            // mass for each axis.
            const float m = filter.Get3(e).value;
            p.x += v.x * m;
            p.y += v.y * m;
            p.z += v.z * m;
        }
        benchmark::ClobberMemory();
    });
    PerEntity(state, filter.Count());
}
BENCHMARK(BM_Iterate3)->Unit(benchmark::kMillisecond);

// The floor: the same data as plain packed arrays.
struct Packed {
    // Uses the same starting values as BigWorld, so both sides do the same arithmetic. Element i
    // of each vector belongs to the same entity, which is why all three have equal length.
    Packed() : positions(kMillion), velocities(kMillion, {1.0f, 2.0f, 3.0f}), masses(kMillion, {2.0f}) {
        for (int i = 0; i < kMillion; ++i) positions[static_cast<std::size_t>(i)].x = static_cast<float>(i);
    }
    std::vector<Position> positions;
    std::vector<Velocity> velocities;
    std::vector<Mass> masses;
};

// Separate from Big(), so running only the packed benchmarks never builds the ECS world.
Packed& Arrays() {
    static Packed packed;
    return packed;
}

void BM_Packed1(benchmark::State& state) {
    Packed& a = Arrays();
    Measure(state, [&] {
        for (Position& p : a.positions) p.x += 1.0f;
        benchmark::ClobberMemory();
    });
    // Equals the filter's count in the ECS loops, so the per-entity figures compare directly.
    PerEntity(state, kMillion);
}
BENCHMARK(BM_Packed1)->Unit(benchmark::kMillisecond);

void BM_Packed2(benchmark::State& state) {
    Packed& a = Arrays();
    Measure(state, [&] {
        // One index serves both arrays with no lookup by entity; what BM_Iterate2 takes beyond
        // this is the cost of going through the filter.
        for (std::size_t i = 0; i < a.positions.size(); ++i) {
            Position& p = a.positions[i];
            const Velocity& v = a.velocities[i];
            p.x += v.x;
            p.y += v.y;
            p.z += v.z;
        }
        benchmark::ClobberMemory();
    });
    PerEntity(state, kMillion);
}
BENCHMARK(BM_Packed2)->Unit(benchmark::kMillisecond);

void BM_Packed3(benchmark::State& state) {
    Packed& a = Arrays();
    Measure(state, [&] {
        for (std::size_t i = 0; i < a.positions.size(); ++i) {
            Position& p = a.positions[i];
            const Velocity& v = a.velocities[i];
            // With a mass of 2 and a velocity of {1, 2, 3}, each pass adds 2, 4 and 6 to the
            // position, as in BM_Iterate3.
            const float m = a.masses[i].value;
            p.x += v.x * m;
            p.y += v.y * m;
            p.z += v.z * m;
        }
        benchmark::ClobberMemory();
    });
    PerEntity(state, kMillion);
}
BENCHMARK(BM_Packed3)->Unit(benchmark::kMillisecond);

}  // namespace
