/*
 * Drives particle, line and trail components by hand and checks what they hold afterwards. Time
 * moves only by the steps given to Simulate and the times given to Sample, so the expected counts
 * can be worked out from the settings. The tests build a TestHarness before creating the objects
 * that carry the components.
 */
#include <gtest/gtest.h>

#include "engine/app/TestHarness.h"
#include "engine/core/Random.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

TEST(ParticleSystem, BurstsRateLifetimeAndStop) {
    TestHarness h;
    auto* ps = GameObject::Create("fx")->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    // Stopped before it is configured, so the counts below start from no particles.
    ps->Stop(true);
    ps->emissionRate = 10;
    ps->duration = 1;
    ps->looping = false;
    ps->startLifetime = {0.5f, 0.5f};
    ps->bursts = {{0.0f, 5}, {0.5f, 3}};
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 5);  // the burst at 0 fires on Play
    ps->Simulate(0.3f);                 // + 3 from the rate
    EXPECT_EQ(ps->particleCount(), 8);
    // The clock reaches 0.6 s, past the 0.5 s lifetime of the first five, while the three from the
    // previous step are at most 0.3 s old.
    ps->Simulate(0.3f);  // first burst expires; + 3 rate, + 3 burst at 0.5
    EXPECT_EQ(ps->particleCount(), 3 + 3 + 3);
    ps->Simulate(0.5f);  // the cycle ends: not looping, so emission stops
    EXPECT_FALSE(ps->isPlaying());
    // A further second outlasts the 0.5 s lifetime of whatever was emitted last, and with emission
    // over, nothing keeps the system alive.
    ps->Simulate(1.0f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isAlive());
}

TEST(ParticleSystem, ParticlesFollowGravityAndFadeToTheEndColour) {
    TestHarness h;
    auto* ps = GameObject::Create("fx")->AddComponent<ParticleSystem>();
    ps->Stop(true);
    ps->emissionRate = 0;
    ps->startSpeed = {0, 0};
    ps->startLifetime = {2, 2};
    ps->gravityModifier = 1;
    ps->startColor = Color(1, 1, 1, 1);
    ps->endColor = Color(1, 0, 0, 0);
    ps->Emit(1);
    // Ten steps bring the particle to 1 s of its 2 s life, so green and alpha are halfway from 1
    // to 0. Summing 0.1 s steps can land about 0.49 away from the exact fall of 4.905, hence the
    // wide tolerance on y.
    for (int i = 0; i < 10; ++i) ps->Simulate(0.1f);
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f * 1.0f, 0.6f);  // after 1 s of free fall
    const Color c = ps->ColorAt(p);
    EXPECT_NEAR(c.g, 0.5f, 1e-4);
    EXPECT_NEAR(c.a, 0.5f, 1e-4);
}

TEST(ParticleSystem, DoesNotConsumeTheGamesRandomSequence) {
    TestHarness h;
    Random::Seed(42);
    const uint32_t expected = [] {
        Random::Seed(42);
        return Random::NextUInt();
    }();
    // Rewinds the sequence, so the draw at the end equals the expected value only if adding the
    // component, emitting and simulating took nothing from Random.
    Random::Seed(42);
    auto* ps = GameObject::Create("fx")->AddComponent<ParticleSystem>();
    ps->Emit(50);
    ps->Simulate(0.1f);
    EXPECT_EQ(Random::NextUInt(), expected);
}

TEST(LineRenderer, PositionsCanBeResizedAndSet) {
    TestHarness h;
    auto* line = GameObject::Create("line")->AddComponent<LineRenderer>();
    line->SetPositionCount(13);
    EXPECT_EQ(line->positionCount(), 13);
    line->SetPosition(12, {1, 2, 3});
    line->SetPosition(13, {9, 9, 9});  // out of range: ignored
    EXPECT_EQ(line->GetPosition(12), Vector3(1, 2, 3));
    // Reading past the end gives the zero vector, not the rejected value.
    EXPECT_EQ(line->GetPosition(13), Vector3(0));
    line->SetPositionCount(2);
    EXPECT_EQ(line->positionCount(), 2);
}

TEST(TrailRenderer, RecordsMovementDropsOldPointsAndClears) {
    TestHarness h;
    GameObject* o = GameObject::Create("stone");
    auto* trail = o->AddComponent<TrailRenderer>();
    trail->time = 1.0f;
    trail->minVertexDistance = 0.1f;
    trail->Sample(0.0);
    o->transform().SetPosition({0.05f, 0, 0});
    trail->Sample(0.1);  // moved too little for a new point
    EXPECT_EQ(trail->positionCount(), 1);
    // Samples at 0.2, 0.3, 0.4, 0.5 and 0.6 s, each a move of about 1 or more, add five points to
    // the first one.
    for (int i = 1; i <= 5; ++i) {
        o->transform().SetPosition({static_cast<float>(i), 0, 0});
        trail->Sample(0.1 * (i + 1));
    }
    EXPECT_EQ(trail->positionCount(), 6);
    trail->Sample(1.25);  // points born before 0.25 s have expired
    // With births at 0.0, 0.2 and 0.3 s, the first two are dropped. The tolerance is there because
    // 0.1 * 3 is not exactly 0.3 in double.
    EXPECT_NEAR(trail->points().front().birth, 0.3, 1e-9);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    trail->emitting = false;
    trail->Sample(1.5);
    EXPECT_EQ(trail->positionCount(), 0);
}

}  // namespace
}  // namespace engine
