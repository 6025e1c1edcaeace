// Navmesh bake of a 60 x 60 arena with a dozen obstacles, and a crowd update of 200 agents.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/nav/Crowd.h"
#include "engine/nav/NavMesh.h"

namespace {

using namespace engine;
using namespace engine::nav;

NavMeshInput Arena() {
    NavMeshInput in;
    // The slab is 1 high and centred at y = -0.5, so its top lies at y = 0, the height from which
    // positions are sampled below.
    in.AddBox(Matrix4(1.0f), {0, -0.5f, 0}, {60, 1, 60}, true);
    for (int i = 0; i < 12; ++i) {
        // Four columns 15 apart by three rows 18 apart: block 5 stands at x = -7, z = 0, turned 85
        // degrees and 4 deep.
        const float x = -22.0f + float(i % 4) * 15.0f, z = -18.0f + float(i / 4) * 18.0f;
        const Matrix4 t = glm::rotate(glm::translate(Matrix4(1.0f), Vector3(x, 0, z)),
                                      glm::radians(float(i) * 17.0f), Vector3(0, 1, 0));
        in.AddBox(t, {0, 1, 0}, {4, 2, 2 + float(i % 3)}, false);
    }
    return in;
}

void BM_BakeArena(benchmark::State& state) {
    const NavMeshInput in = Arena();
    int polys = 0;
    for (auto _ : state) {
        std::string error;
        // The mesh dies at the end of each iteration, so the timing covers freeing it as well as
        // baking it.
        auto mesh = NavMesh::Bake(in, NavMeshSettings{}, &error);
        if (!mesh)
            state.SkipWithError(error.c_str());
        else
            polys = mesh->polygonCount();
    }
    state.counters["polygons"] = polys;
}
BENCHMARK(BM_BakeArena)->Unit(benchmark::kMillisecond);

void BM_CrowdUpdate200(benchmark::State& state) {
    std::string error;
    auto mesh = NavMesh::Bake(Arena(), NavMeshSettings{}, &error);
    Crowd crowd(*mesh, 200, 0.6f);
    // The fixed seed makes each call of this function draw the same starts and goals, which keeps
    // runs comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-28, 28);
    auto somewhere = [&] {
        NavMeshHit hit;
        // Draws again until a point lies close enough to the mesh, since a draw may land inside a
        // block. The range of ±28 stays 2 inside the slab's edges at ±30.
        while (!mesh->SamplePosition({coord(rng), 0, coord(rng)}, 1.0f, &hit)) {
        }
        return hit.position;
    };
    std::vector<int> agents;
    for (int i = 0; i < 200; ++i) {
        const int a = crowd.Add(somewhere(), CrowdAgentParams{});
        // A negative result means the agent was not added, so it gets no goal and is left out of
        // later retargeting.
        if (a >= 0) {
            crowd.SetDestination(a, somewhere());
            agents.push_back(a);
        }
    }
    for (int i = 0; i < 20; ++i) crowd.Update(0.016f);  // paths found, agents under way
    int frame = 0;
    for (auto _ : state) {
        crowd.Update(0.016f);
        // Agents that arrive get a new goal, as soldiers do when they pick a new target.
        if (++frame % 30 == 0) {
            // Picking new goals is kept out of the timing; it happens once per 30 updates, or 0.48
            // s of simulated time.
            state.PauseTiming();
            for (int a : agents)
                if (crowd.RemainingDistance(a) < 1.0f) crowd.SetDestination(a, somewhere());
            state.ResumeTiming();
        }
    }
    state.counters["agents"] = double(crowd.activeCount());
}
BENCHMARK(BM_CrowdUpdate200)->Unit(benchmark::kMicrosecond);

}  // namespace
