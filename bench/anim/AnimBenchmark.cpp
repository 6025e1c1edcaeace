// Evaluating many animators: 200 mannequins (17 animated bones each) walking and idling, each
// toggling between the two every quarter second so that most are inside a 0.2 s cross-fade in
// any frame. "Step" is the whole per-frame cost (state machine, pose, writing the bone
// transforms); "StateMachineOnly" leaves out the transform writes.
#include <benchmark/benchmark.h>

#include "engine/anim/AnimationModule.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/scene/Template.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;
// Hashed once at static initialisation, so both benchmarks set the parameter by integer and no
// string is hashed inside the timed loops.
const int kIsWalk = AnimStringToHash("isWalk");

// The three vectors are parallel: index i stands for the same mannequin in each, so they must grow
// together.
struct Crowd {
    std::vector<Animator*> animators;
    std::vector<float> clocks;  // per animator: seconds until it toggles isWalk
    std::vector<bool> walking;

    explicit Crowd(int n) {
        Material::RegisterAssetKind();
        RegisterAnimationModule();
        auto tmpl = Assets::Load<Template>("characters/Mannequin.json");
        auto controller = Assets::Load<AnimatorController>("anim/Melee.controller.json");
        for (int i = 0; i < n; ++i) {
            // Lays the crowd out in rows of 20 with unit spacing: i = 45 lands at x = 5, z = 2.
            GameObject* go = Instantiate(*tmpl, Vector3(float(i % 20), 0, float(i / 20)), math::Identity());
            auto* a = go->AddComponent<Animator>();
            a->SetController(controller);
            animators.push_back(a);
            // With n = 200 the clocks start at 0, 0.00125, 0.0025 and so on up to 0.24875, so
            // about 13 animators toggle in each 1/60 s frame instead of all in the same one.
            clocks.push_back(0.25f * float(i) / float(n));  // staggered so fades overlap evenly
            walking.push_back(false);
        }
    }
    ~Crowd() { SceneRuntime::Reset(); }

    void Toggle() {
        for (size_t i = 0; i < animators.size(); ++i) {
            clocks[i] -= kDt;
            if (clocks[i] <= 0) {
                // Adding the period rather than assigning it keeps the overshoot: a clock at
                // -0.005 restarts at 0.245, so the average period stays 0.25 s. One addition is
                // enough because kDt is far below the period.
                clocks[i] += 0.25f;
                walking[i] = !walking[i];
                animators[i]->SetBool(kIsWalk, walking[i]);
            }
        }
    }
    int Fading() const {
        int n = 0;
        for (auto* a : animators) n += a->IsInTransition();
        return n;
    }
};

void BM_Animators_Step(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    // One simulated second, in which each animator toggles about four times.
    for (int i = 0; i < 60; ++i) {  // settle into the toggling rhythm
        crowd.Toggle();
        for (auto* a : crowd.animators) a->Step(kDt);
    }
    long fading = 0, frames = 0;
    for (auto _ : state) {
        crowd.Toggle();
        for (auto* a : crowd.animators) a->Step(kDt);
        // Counting runs inside the timed loop, so this pass over the animators is part of the
        // reported time.
        fading += crowd.Fading();
        ++frames;
    }
    state.counters["fading"] = double(fading) / double(frames);
    state.counters["animators"] = double(crowd.animators.size());
}
BENCHMARK(BM_Animators_Step)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_Animators_StateMachineOnly(benchmark::State& state) {
    // Supplies only the machine count and the staggered clocks here; its animators are never
    // stepped.
    Crowd crowd(static_cast<int>(state.range(0)));
    std::vector<AnimatorStateMachine> machines(crowd.animators.size());
    auto controller = Assets::Load<AnimatorController>("anim/Melee.controller.json");
    Pose rest, pose;
    rest.Resize(controller->bonePaths.size());
    for (auto& m : machines) m.Init(controller, rest);
    std::vector<AnimatorStateMachine::FiredEvent> events;
    // The toggling is repeated on local copies because Toggle() would drive the crowd's animators,
    // not these machines.
    std::vector<float> clocks = crowd.clocks;
    std::vector<bool> walking(machines.size(), false);
    for (auto _ : state) {
        for (size_t i = 0; i < machines.size(); ++i) {
            clocks[i] -= kDt;
            if (clocks[i] <= 0) {
                clocks[i] += 0.25f;
                walking[i] = !walking[i];
                machines[i].SetBool(kIsWalk, walking[i]);
            }
            // Emptied before each machine, so fired events don't pile up over the run while the
            // vector keeps its capacity.
            events.clear();
            machines[i].Update(kDt, events);
            machines[i].Evaluate(pose);
        }
        benchmark::DoNotOptimize(pose.rotations.data());
    }
    state.counters["bones"] = double(controller->bonePaths.size());
}
BENCHMARK(BM_Animators_StateMachineOnly)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
