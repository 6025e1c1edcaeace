// Physics step cost with 40 thrown ragdolls of 11 capsule bodies each, jointed like a skeleton.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace {

using namespace engine;
using namespace engine::physics;

struct Bone {
    int parent;
    Vector3 offset;  // from the parent bone's origin, metres
    Vector3 axis;    // capsule direction from the bone's origin
    float length, radius;
};

// Hips, spine, head; two arms of two bones; two legs of two bones: 11 bodies.
const Bone kBones[11] = {
    {-1, {0, 0, 0}, {0, 1, 0}, 0.25f, 0.15f},      {0, {0, 0.25f, 0}, {0, 1, 0}, 0.35f, 0.15f},
    {1, {0, 0.4f, 0}, {0, 1, 0}, 0.25f, 0.12f},    {1, {0.2f, 0.3f, 0}, {1, 0, 0}, 0.3f, 0.06f},
    {3, {0.3f, 0, 0}, {1, 0, 0}, 0.3f, 0.05f},     {1, {-0.2f, 0.3f, 0}, {-1, 0, 0}, 0.3f, 0.06f},
    {5, {-0.3f, 0, 0}, {-1, 0, 0}, 0.3f, 0.05f},   {0, {0.1f, -0.05f, 0}, {0, -1, 0}, 0.45f, 0.08f},
    {7, {0, -0.45f, 0}, {0, -1, 0}, 0.45f, 0.07f}, {0, {-0.1f, -0.05f, 0}, {0, -1, 0}, 0.45f, 0.08f},
    {9, {0, -0.45f, 0}, {0, -1, 0}, 0.45f, 0.07f},
};

std::unique_ptr<PhysicsWorld> MakeScene(int ragdolls) {
    auto w = std::make_unique<PhysicsWorld>();
    BodyDesc g;
    g.position = {0, -0.5f, 0};
    ShapeDesc gs;
    gs.size = {200, 1, 200};
    w->AddShape(w->CreateBody(g), gs);
    for (int r = 0; r < ragdolls; ++r) {
        const Vector3 base(float(r % 8) * 2.0f - 8, 3.0f + float(r / 8), float(r / 8) * 2.0f - 4);
        BodyId ids[11];
        Vector3 pos[11];
        for (int b = 0; b < 11; ++b) {
            const Bone& bone = kBones[b];
            pos[b] = (bone.parent < 0 ? base : pos[bone.parent]) + bone.offset;
            BodyDesc d;
            d.type = BodyType::Dynamic;
            d.mass = 3;
            d.position = pos[b];
            d.layer = 8;
            ids[b] = w->CreateBody(d);
            ShapeDesc s;
            s.type = ShapeType::Capsule;
            s.radius = bone.radius;
            s.height = bone.length + 2 * bone.radius;
            s.direction = bone.axis.x != 0 ? 0 : 1;
            s.center = bone.axis * (bone.length * 0.5f);
            s.layer = 8;
            w->AddShape(ids[b], s);
            if (bone.parent >= 0) {
                ConeTwistDesc j;
                j.axis = bone.axis;
                j.swingAxis = bone.axis.x != 0 ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
                w->CreateConeTwist(ids[b], ids[bone.parent], j);
            }
            w->SetVelocity(ids[b], {4, 5, 2});
        }
    }
    return w;
}

// Each iteration is one 0.02 s step; the scene is rebuilt every 150 steps (3 s) so the bodies are
// measured in flight, landing and settling rather than asleep.
void BM_StepFortyRagdolls(benchmark::State& state) {
    std::unique_ptr<PhysicsWorld> w = MakeScene(40);
    int steps = 0;
    for (auto _ : state) {
        if (++steps % 150 == 0) {
            state.PauseTiming();
            w = MakeScene(40);
            state.ResumeTiming();
        }
        w->Step(0.02f);
        benchmark::DoNotOptimize(w->Events().size());
    }
    state.counters["bodies"] = double(w->BodyCount());
}
BENCHMARK(BM_StepFortyRagdolls)->Unit(benchmark::kMillisecond);

void BM_OverlapSphereSixteen(benchmark::State& state) {
    std::unique_ptr<PhysicsWorld> w = MakeScene(40);
    for (int i = 0; i < 50; ++i) w->Step(0.02f);
    ShapeId buffer[16];
    for (auto _ : state) benchmark::DoNotOptimize(w->OverlapSphere({0, 0.5f, 0}, 2.0f, ~0u, buffer, 16));
}
BENCHMARK(BM_OverlapSphereSixteen)->Unit(benchmark::kMicrosecond);

}  // namespace
