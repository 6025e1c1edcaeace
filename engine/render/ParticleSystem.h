// ParticleSystem: CPU-simulated soft round particles (hit flashes, explosions, puffs, auras,
// celebrations). Emission follows a rate per second and timed bursts over a `duration` that
// repeats when looping. Particles start inside a cone along the object's +Z (or a sphere), fly at
// their start speed under `gravityModifier` x 9.81 m/s^2 and `drag`, and lerp colour and size from
// their start to end values over their lifetime.
//
// World-space particles stay where they were emitted when the emitter moves; local ones move with
// it. A system under a Canvas is drawn by the canvas: it simulates in local space, and distances,
// speeds and sizes are canvas units (the emitter's rect centre is the origin).
#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflection.h"

namespace engine {

enum class ParticleShape { Cone, Sphere };

struct ParticleBurst {
    float time = 0.0f;  // seconds into the cycle
    int count = 10;
    template <class V>
    void Reflect(V& v) {
        v("time", time);
        v("count", count, Range(0, 10000));
    }
};

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
};

class ParticleSystem : public Behaviour {
public:
    bool playOnAwake = true;
    bool looping = true;
    float duration = 1.0f;       // seconds per cycle
    float emissionRate = 10.0f;  // particles per second
    std::vector<ParticleBurst> bursts;
    Vector2 startLifetime{1, 1};  // seconds, random between x and y
    Vector2 startSpeed{2, 2};     // m/s (canvas units/s on a canvas)
    Vector2 startSize{0.3f, 0.3f};
    float endSizeFactor = 1.0f;  // size at the end of life, times the start size
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    ParticleShape shape = ParticleShape::Cone;
    float coneAngle = 25.0f;  // degrees from +Z
    float radius = 0.0f;      // start positions within this distance of the emitter
    float gravityModifier = 0.0f;
    float drag = 0.0f;  // 1/s
    bool worldSpace = true;
    int maxParticles = 1000;
    // Set by the canvas for systems below it: the 3D pass then leaves them alone.
    bool drawnByCanvas = false;

    template <class V>
    void Reflect(V& v) {
        v("playOnAwake", playOnAwake);
        v("looping", looping);
        v("duration", duration);
        v("emissionRate", emissionRate, Range(0, 10000));  // per second
        v("bursts", bursts);
        v("startLifetime", startLifetime);
        v("startSpeed", startSpeed);
        v("startSize", startSize);
        v("endSizeFactor", endSizeFactor);
        v("startColor", startColor);
        v("endColor", endColor);
        v("shape", shape);
        v("coneAngle", coneAngle);
        v("radius", radius);
        v("gravityModifier", gravityModifier);
        v("drag", drag);
        v("worldSpace", worldSpace);
        v("maxParticles", maxParticles, Range(1, 10000));
    }

    void Play();
    // Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear() { _particles.clear(); }
    void Emit(int count);
    bool isPlaying() const { return _playing; }
    // Playing, or still showing particles.
    bool isAlive() const { return _playing || !_particles.empty(); }
    int particleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& particles() const { return _particles; }

    // Advances by `dt` seconds; Update calls it with the frame time. Public for tools and tests.
    void Simulate(float dt);
    // World position of a particle (local ones are carried by the transform).
    Vector3 WorldPosition(const Particle& p) const;
    Color ColorAt(const Particle& p) const;
    float SizeAt(const Particle& p) const;

    void Awake() override;
    void Update() override;

private:
    void SpawnOne();
    std::vector<Particle> _particles;
    bool _playing = false;
    float _time = 0;       // seconds into the cycle
    float _emitCarry = 0;  // fractional particles owed by the rate
    // Own generator: effects must not consume the game's random sequence (that would make a
    // seeded run depend on what is on screen).
    float NextFloat();
    uint32_t _rng = 0x9e3779b9u;
};

}  // namespace engine
