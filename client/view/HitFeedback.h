// Hit feedback: what a player sees when something is hurt, on top of the health numbers.
//
// - HitFlash (added to a character's root on its first hit): every mesh of the figure turns
//   towards white and fades back over kDuration, so a hit reads on a unit in a crowd.
// - DoorDamageView (added to the door on its first hit): the door's meshes shake for a moment,
//   and cracks appear on its field side as its health falls (one per quarter lost).
// - UiPulse (added to the door-health bar on its first change): the bar swells and flashes.
// - HitFeedback: the entry points the damage and death steps call, and the two shared effects
//   it keeps per scene: the impact burst, sized with the distance from the camera so a hit 25 m
//   away is as visible as one nearby, and the death puff.
//
// Everything here is look only: no game state is read back from it.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace engine {
class MeshRenderer;
class ParticleSystem;
class GameObject;
}  // namespace engine

namespace Client {

class CharacterView;

class HitFlash final : public engine::Behaviour {
public:
    static constexpr float kDuration = 0.14f;  // seconds from full flash back to normal
    static constexpr float kStrength = 0.75f;  // share of white at the flash's peak

    void Flash();
    bool flashing() const { return _time >= 0; }
    void Update() override;
    void OnDestroy() override { Restore(); }
    template <class V>
    void Reflect(V&) {}

private:
    // One mesh renderer of the unit. A renderer drawing a shared material shows `flash`, a copy
    // made once per shared material, in its place while the flash runs (swapped in and out, so a
    // flash allocates nothing once the unit has flashed before); one with its own material has
    // that material's colour lit up and put back.
    struct Part {
        engine::Ref<engine::MeshRenderer> renderer;
        std::shared_ptr<const engine::Material> source;  // its shared material when the flash began
        std::shared_ptr<engine::Material> flash;         // copy of `source` (or null)
        engine::AssetRef<engine::Material> held;         // flash's ref; `source`'s while swapped
        engine::Color before;                            // its colour before the flash
        bool hadInstance = false;
        bool swapped = false;  // the renderer shows `flash` in place of `source`
    };
    void Apply(float amount);
    void Restore();
    std::vector<Part> _parts;
    float _time = -1;  // seconds into the flash; < 0 when none runs
};

class DoorDamageView final : public engine::Behaviour {
public:
    static constexpr float kShakeDuration = 0.3f;    // seconds
    static constexpr float kShakeAmplitude = 0.06f;  // metres at the start of a shake
    static constexpr int kCracks = 4;

    // health01: what is left, 0..1.
    void OnHit(float health01);
    int visibleCracks() const { return _visibleCracks; }
    bool shaking() const { return _time >= 0; }
    void Update() override;
    template <class V>
    void Reflect(V&) {}

private:
    void Setup();
    struct Piece {
        engine::Ref<engine::Transform> transform;
        engine::Vector3 rest{0.0f};
    };
    std::vector<Piece> _pieces;
    std::vector<engine::Ref<engine::GameObject>> _cracks;
    int _visibleCracks = 0;
    float _time = -1;
    bool _setUp = false;
};

class UiPulse final : public engine::Behaviour {
public:
    static constexpr float kDuration = 0.35f;
    static constexpr float kScale = 0.12f;  // extra size at the peak

    void Pulse();
    bool pulsing() const { return _time >= 0; }
    void Update() override;
    template <class V>
    void Reflect(V&) {}

private:
    float _time = -1;
};

class HitFeedback {
public:
    // A character was hurt: flash and impact burst at its chest.
    static void OnCharacterHit(CharacterView& view);
    // The door was hurt; health01 is what is left.
    static void OnDoorHit(engine::Transform& door, float health01);
    // A character died: the death puff where it fell.
    static void OnCharacterDeath(const CharacterView& view);
    // A stone burst at `position`: a fiery dust cloud sized for the camera distance.
    static void OnStoneBurst(const engine::Vector3& position);
    // The door-health bar went down.
    static void PulseBar(engine::GameObject& bar);

    // Size factor of an effect at `position` for the current main camera: 1 up to 12 m, growing
    // with the distance beyond (at most 4).
    static float DistanceScale(const engine::Vector3& position);
    // The scene's shared effects (created on first use in the active scene).
    static engine::ParticleSystem* ImpactFx();
    static engine::ParticleSystem* DeathFx();
    static engine::ParticleSystem* BurstFx();
};

}  // namespace Client
