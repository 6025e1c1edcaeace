/*
 * Simulates particles on the CPU: Update() passes the frame time to Simulate(), which ages and
 * moves live particles, drops expired ones, then emits from bursts and the rate while _playing is
 * set. Emission runs through Emit(), which enforces maxParticles, and SpawnOne(), which draws its
 * randomness from _rng.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace engine {

GS_REGISTER_ENUM(ParticleShape, {{"cone", ParticleShape::Cone}, {"sphere", ParticleShape::Sphere}});
GS_REGISTER_RECORD(ParticleBurst);
GS_REGISTER_COMPONENT(ParticleSystem);

float ParticleSystem::NextFloat() {
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up to 1.
    return static_cast<float>(_rng >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Awake() {
    // Must precede Play(), whose time-0 bursts already draw random numbers.
    _rng ^= instanceId() * 2654435761u;
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    if (_playing) return;
    _playing = true;
    _time = 0;
    _emitCarry = 0;
    // Bursts at time 0 fire at once so a Play() in the frame of a hit shows the flash this frame.
    for (const auto& b : bursts)
        if (b.time <= 0) Emit(b.count);
}

void ParticleSystem::Stop(bool clear) {
    _playing = false;
    if (clear) _particles.clear();
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && static_cast<int>(_particles.size()) < maxParticles; ++i) SpawnOne();
}

void ParticleSystem::SpawnOne() {
    auto range = [&](Vector2 r) { return r.x + (r.y - r.x) * NextFloat(); };
    Vector3 dir;
    if (shape == ParticleShape::Sphere) {
        const float z = NextFloat() * 2 - 1, a = NextFloat() * 6.2831853f, r = std::sqrt(1 - z * z);
        dir = {r * std::cos(a), r * std::sin(a), z};
    } else {
        // Uniform over the cone's cap around +Z.
        const float cosMax = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * math::kDeg2Rad);
        // Equal steps in z cover equal areas of a sphere, so z is picked evenly: 25 degrees gives
        // about 0.906 to 1.
        const float z = 1 - NextFloat() * (1 - cosMax), a = NextFloat() * 6.2831853f;
        const float r = std::sqrt(std::max(0.0f, 1 - z * z));
        dir = {r * std::cos(a), r * std::sin(a), z};
    }
    Particle p;
    p.position = dir * (radius * NextFloat());
    p.velocity = dir * range(startSpeed);
    // The floor keeps age / lifetime finite in ColorAt() and SizeAt().
    p.lifetime = std::max(0.01f, range(startLifetime));
    p.size = range(startSize);
    if (worldSpace) {
        const Transform& t = transform();
        p.position = t.TransformPoint(p.position);
        p.velocity = t.TransformDirection(p.velocity);
    }
    _particles.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    const Vector3 gravity(0, -9.81f * gravityModifier, 0);
    for (auto& p : _particles) {
        p.age += dt;
        p.velocity += gravity * dt;
        // Clamped so a long step stops the particle instead of reversing it: drag 5 with dt 0.25
        // gives -0.25, used as 0.
        if (drag > 0) p.velocity *= std::max(0.0f, 1 - drag * dt);
        p.position += p.velocity * dt;
    }
    // Removal comes before emission, freeing places under maxParticles.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!_playing) return;
    const float before = _time;
    _time += dt;
    for (const auto& b : bursts)
        if (b.time > 0 && b.time > before && b.time <= _time) Emit(b.count);
    // At rate 10 and dt 0.016 each step owes 0.16; the seventh reaches 1.12, emits one and keeps
    // 0.12.
    _emitCarry += emissionRate * dt;
    const int n = static_cast<int>(_emitCarry);
    _emitCarry -= static_cast<float>(n);
    Emit(n);
    if (_time >= duration) {
        if (looping && duration > 0) {
            // With a duration of 1, time 1.05 becomes 0.05; bursts up to 0.05 fire here because
            // the next step's window opens after it.
            _time = std::fmod(_time, duration);
            for (const auto& b : bursts)
                if (b.time <= _time) Emit(b.count);
        } else {
            _playing = false;
        }
    }
}

void ParticleSystem::Update() {
    Simulate(Time::DeltaTime());
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    return worldSpace ? p.position : transform().TransformPoint(p.position);
}

Color ParticleSystem::ColorAt(const Particle& p) const {
    const float t = math::Clamp01(p.age / p.lifetime);
    return {startColor.r + (endColor.r - startColor.r) * t, startColor.g + (endColor.g - startColor.g) * t,
            startColor.b + (endColor.b - startColor.b) * t, startColor.a + (endColor.a - startColor.a) * t};
}

float ParticleSystem::SizeAt(const Particle& p) const {
    const float t = math::Clamp01(p.age / p.lifetime);
    return p.size * (1 + (endSizeFactor - 1) * t);
}

}  // namespace engine
