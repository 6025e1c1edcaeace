// The agent layer on top of BM_CrowdUpdate200: the same arena and 200 agents, but as NavMeshAgent
// components in a scene, stepped by the module at frame stage 5 (crowd update, transform moves
// and turns, stopping-distance checks). The difference to BM_CrowdUpdate200 is the layer's cost.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/app/TestHarness.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/SceneManager.h"

namespace {

using namespace engine;

void BuildArena() {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
    for (int i = 0; i < 12; ++i) {
        GameObject* block = GameObject::Create("Block" + std::to_string(i));
        block->SetLayer(9);
        block->transform().SetPosition({-22.0f + float(i % 4) * 15.0f, 0, -18.0f + float(i / 4) * 18.0f});
        block->transform().SetRotation(math::AngleAxis(float(i) * 17.0f, math::kUp));
        auto* box = block->AddComponent<BoxCollider>();
        box->SetCenter({0, 1, 0});
        box->SetSize({4, 2, 2 + float(i % 3)});
    }
}

void BM_AgentsUpdate200(benchmark::State& state) {
    nav::RegisterNavModule();
    TestHarness h;
    BuildArena();
    nav::NavModule& module = nav::NavModule::Instance();
    if (!module.BakeScene(SceneManager::ActiveScene())) {
        state.SkipWithError("bake failed");
        return;
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-28, 28);
    auto somewhere = [&] {
        nav::NavMeshHit hit;
        while (!module.mesh()->SamplePosition({coord(rng), 0, coord(rng)}, 1.0f, &hit)) {
        }
        return hit.position;
    };
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 200; ++i) {
        GameObject* go = GameObject::Create("Agent" + std::to_string(i));
        go->transform().SetPosition(somewhere());
        auto* agent = go->AddComponent<NavMeshAgent>();
        agent->SetStoppingDistance(state.range(0) ? 1.0f : 0.0f);
        agent->SetDestination(somewhere());
        agents.push_back(agent);
    }
    h.Step(20);  // paths found, agents under way; the frame time stays 1/60 s
    int frame = 0;
    for (auto _ : state) {
        module.AfterUpdate();
        if (++frame % 30 == 0) {
            state.PauseTiming();
            for (NavMeshAgent* a : agents)
                if (a->remainingDistance() < 1.5f) a->SetDestination(somewhere());
            state.ResumeTiming();
        }
    }
    state.counters["agents"] = double(module.crowd()->activeCount());
}
// Argument: 1 gives every agent a stopping distance (the arrival check runs each frame).
BENCHMARK(BM_AgentsUpdate200)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
