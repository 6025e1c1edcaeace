/*
 * Shows hits, deaths and stone bursts through colour flashes, door damage, camera shake, particles
 * and a UI pulse. The HitFeedback functions are the entry points: they find or add the effect
 * component on the struck object and start its clock, and the component's own Update then plays
 * the effect to its end. In all three components a negative _time means idle, and a new hit sets
 * it back to 0. Particles come from three emitters shared by the whole process, which are moved to
 * the spot and given new start values before each burst.
 */
#include "client/view/HitFeedback.h"

#include <algorithm>
#include <cmath>

#include "client/config/HitFeedbackConfig.h"
#include "client/view/BattleFeedback.h"
#include "client/view/CharacterView.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"

namespace Client {

GS_REGISTER_COMPONENT(HitFlash);
GS_REGISTER_COMPONENT(DoorDamageView);
GS_REGISTER_COMPONENT(UiPulse);

namespace {

// Keeps one effect component per object, so repeated hits restart the same clock instead of
// stacking components.
template <class T>
T& GetOrAdd(engine::GameObject& object) {
    if (T* c = object.GetComponent<T>()) return *c;
    return *object.AddComponent<T>();
}

// Alpha stays that of `a`, so a flash never changes how transparent a material is.
engine::Color Lerp(const engine::Color& a, const engine::Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

}  // namespace

// ---- HitFlash ------------------------------------------------------------------------------------
void HitFlash::Flash() {
    // The original colours are captured only when no flash is running. A second hit during a flash
    // just restarts the clock; capturing then would store the whitened colour as the one to
    // restore.
    if (_time < 0) {
        // A pooled unit flashes again with the same renderers: its parts (and copies) are kept.
        size_t n = 0;
        // The stored parts are reused only if the walk meets the same renderers in the same order
        // and number; a part added, removed or replaced rebuilds the list.
        bool same = true;
        gameObject().ForEachComponentInChildren<engine::MeshRenderer>([&](engine::MeshRenderer& r) {
            same = same && n < _parts.size() && _parts[n].renderer.get() == &r;
            ++n;
        });
        if (!same || n != _parts.size()) {
            _parts.clear();
            gameObject().ForEachComponentInChildren<engine::MeshRenderer>([&](engine::MeshRenderer& r) {
                _parts.emplace_back();
                _parts.back().renderer = &r;
            });
        }
        for (Part& p : _parts) {
            engine::MeshRenderer* r = p.renderer.get();
            if (r == nullptr) continue;
            p.hadInstance = r->hasInstanceMaterial();
            p.before = r->effectiveMaterial().color;
            p.swapped = false;
            // A renderer that already has its own material instance, or has no shared material, is
            // not swapped: Apply tints it through material(). `source` is remembered so that later
            // steps can tell whether the shared material was changed in the meantime.
            if (p.hadInstance || !r->sharedMaterial) {
                p.source = r->sharedMaterial.shared();
                continue;
            }
            // The flash copy is private to this part, because tinting the shared asset would
            // whiten every unit that wears it. It is kept between flashes and made again only when
            // the renderer comes with a different source material.
            if (!p.flash || p.source != r->sharedMaterial.shared()) {
                p.source = r->sharedMaterial.shared();
                p.flash = std::make_shared<engine::Material>(*p.source);
                p.held = engine::AssetRef<engine::Material>(r->sharedMaterial.path(), p.flash);
            }
            // After the swap the renderer wears the copy and `held` keeps the original; Restore
            // swaps them back, which leaves the copy in `held` for the next flash.
            std::swap(r->sharedMaterial, p.held);
            p.swapped = true;
        }
    }
    _time = 0;
    Apply(kStrength);
}

// Blends from the colour stored in `before`, not from the current one, so calling it every frame
// does not build up white. With amount 0.25, a channel at 0.2 becomes 0.2 + 0.8 * 0.25 = 0.4.
void HitFlash::Apply(float amount) {
    const auto lit = [&](const Part& p) { return Lerp(p.before, engine::Color::White(), amount); };
    for (Part& p : _parts) {
        engine::MeshRenderer* r = p.renderer.get();
        if (r == nullptr) continue;
        if (p.swapped) {
            if (r->sharedMaterial.get() == p.flash.get()) p.flash->color = lit(p);
        } else if (r->sharedMaterial.shared() == p.source) {  // changed meanwhile (death): leave it
            r->material().color = lit(p);
        }
    }
}

// Undoes each part in the way it was lit: swapped parts get their original reference back, the
// others their old colour or no instance at all. A renderer whose shared material changed during
// the flash is left as it is.
void HitFlash::Restore() {
    for (Part& p : _parts) {
        engine::MeshRenderer* r = p.renderer.get();
        if (r == nullptr) continue;
        if (p.swapped) {
            if (r->sharedMaterial.get() == p.flash.get()) {
                std::swap(r->sharedMaterial, p.held);
            } else {
                // Given another material meanwhile (death): it keeps that one; the copy's ref went
                // with the swap, so the next flash makes a new copy.
                p.held = {};
                p.flash.reset();
            }
            p.swapped = false;
        } else if (r->sharedMaterial.shared() == p.source) {
            if (p.hadInstance)
                r->material().color = p.before;
            else
                r->SetSharedMaterial(r->sharedMaterial);  // drops the copy material() made
        }
    }
    _time = -1;
}

void HitFlash::Update() {
    if (_time < 0) return;
    _time += engine::Time::DeltaTime();
    if (_time >= kDuration) {
        Restore();
        return;
    }
    // Squaring makes the flash fall quickly and then fade gently: halfway through, a quarter of
    // kStrength is left.
    const float t = _time / kDuration;
    Apply(kStrength * (1.0f - t) * (1.0f - t));
}

// ---- DoorDamageView ------------------------------------------------------------------------------
void DoorDamageView::Setup() {
    _setUp = true;
    for (engine::Transform* child : transform().children()) {
        if (child->gameObject().GetComponent<engine::MeshRenderer>() == nullptr) continue;
        _pieces.push_back({child, child->localPosition()});
    }
    // Cracks: dark jagged strips on the field-side face (local z = 0 faces the field), made of
    // short rotated boxes, shown one by one as the door weakens.
    engine::Material dark;
    dark.shader = engine::ShaderKind::Unlit;
    dark.color = {0.08f, 0.05f, 0.03f, 1.0f};
    dark.castShadows = false;
    dark.name = "door crack";
    // One row per crack, as x and y on the door. If kCracks were raised without adding rows, the
    // extra cracks would all sit at 0, 0.
    const float spots[kCracks][2] = {{-0.9f, 2.1f}, {0.8f, 1.2f}, {-0.3f, 0.7f}, {1.2f, 2.4f}};
    for (int i = 0; i < kCracks; ++i) {
        engine::GameObject* crack = engine::GameObject::Create("Crack" + std::to_string(i));
        crack->transform().SetParent(&transform(), false);
        crack->transform().SetLocalPosition({spots[i][0], spots[i][1], 0.03f});
        for (int s = 0; s < 3; ++s) {
            engine::GameObject* strip = engine::GameObject::Create("Strip");
            strip->transform().SetParent(&crack->transform(), false);
            // Strips alternate in tilt to form a zigzag, turned 12 degrees further for each crack,
            // and odd cracks run to the other side. Crack 1 has angles 47, -18 and 47, and its
            // last strip sits at x -0.24, y -0.44.
            const float angle = (s % 2 == 0 ? 35.0f : -30.0f) + 12.0f * i;
            strip->transform().SetLocalPosition({0.12f * s * (i % 2 ? -1.0f : 1.0f), -0.22f * s, 0});
            strip->transform().SetLocalRotation(engine::math::Euler({0, 0, angle}));
            strip->transform().SetLocalScale({0.06f, 0.34f, 0.02f});
            auto* r = strip->AddComponent<engine::MeshRenderer>();
            r->mesh = engine::MeshKind::Box;
            r->castShadows = false;
            r->SetMaterial(dark);
        }
        crack->SetActive(false);
        _cracks.emplace_back(crack);
    }
}

void DoorDamageView::OnHit(float health01) {
    if (!_setUp) Setup();
    // Health that is not a finite number is taken as 0, which shows every crack.
    health01 = std::clamp(std::isfinite(health01) ? health01 : 0.0f, 0.0f, 1.0f);
    // The small addend keeps float rounding from losing a crack at an exact step. With four
    // cracks, health 0.5 gives floor(2.0001) = 2, while 0.8 gives floor(0.8001) = 0. The count
    // follows the health passed in, so a higher value hides cracks again.
    _visibleCracks = std::min(kCracks, static_cast<int>(std::floor((1.0f - health01) * kCracks + 1e-4f)));
    for (int i = 0; i < static_cast<int>(_cracks.size()); ++i)
        if (engine::GameObject* c = _cracks[i].get()) c->SetActive(i < _visibleCracks);
    _time = 0;
}

void DoorDamageView::Update() {
    if (_time < 0) return;
    _time += engine::Time::DeltaTime();
    const bool done = _time >= kShakeDuration;
    // On the last step the fall is exactly 0, so the pieces end at their rest positions however
    // long the frame was.
    const float fall = done ? 0.0f : 1.0f - _time / kShakeDuration;
    const float a = kShakeAmplitude * fall * fall;
    // The two axes swing at different rates, about 14 and 11 times a second, so the shake does not
    // run along one straight line. The offset is added to the rest position, never to the current
    // one, so pieces cannot drift.
    const engine::Vector3 offset{a * std::sin(_time * 90.0f), 0.3f * a * std::sin(_time * 67.0f), 0};
    for (Piece& p : _pieces)
        if (engine::Transform* t = p.transform.get()) t->SetLocalPosition(p.rest + offset);
    if (done) _time = -1;
}

// ---- UiPulse -------------------------------------------------------------------------------------
void UiPulse::Pulse() {
    _time = 0;
}

void UiPulse::Update() {
    if (_time < 0) return;
    // Runs on unscaled time, unlike the flash and the door shake, so the pulse keeps its pace when
    // game time is slowed.
    _time += engine::Time::UnscaledDeltaTime();
    const bool done = _time >= kDuration;
    const float t = done ? 1.0f : _time / kDuration;
    // Half a sine wave: the scale starts at 1, peaks at 1 + kScale halfway and is back at 1 at the
    // end. It is written outright, so the object has to be one whose normal scale is 1.
    const float s = 1.0f + kScale * std::sin(t * 3.14159265f);
    transform().SetLocalScale({s, s, 1});
    if (done) _time = -1;
}

// ---- HitFeedback ---------------------------------------------------------------------------------
namespace {

// Each emitter is made on first use, and made again whenever its Ref no longer yields one.
engine::Ref<engine::ParticleSystem> g_impact;
engine::Ref<engine::ParticleSystem> g_death;
engine::Ref<engine::ParticleSystem> g_burst;

// Builds an emitter that releases nothing by itself: it does not play on awake and its rate is 0,
// so particles come only from Emit calls. It waits far below the origin until the first burst
// moves it.
engine::ParticleSystem* MakeFx(const char* name, engine::Color start, engine::Color end,
                               engine::Vector2 speed, engine::Vector2 size, engine::Vector2 life,
                               float gravity, float drag) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform().SetPosition({0, -50, 0});
    auto* ps = object->AddComponent<engine::ParticleSystem>();
    ps->playOnAwake = false;
    ps->looping = false;
    ps->emissionRate = 0;
    ps->shape = engine::ParticleShape::Sphere;
    ps->startColor = start;
    ps->endColor = end;
    ps->startSpeed = speed;
    ps->startSize = size;
    ps->startLifetime = life;
    ps->gravityModifier = gravity;
    ps->drag = drag;
    ps->endSizeFactor = 0.3f;
    // Needed because one emitter serves every hit: particles already in flight stay where they are
    // when it jumps to the next spot.
    ps->worldSpace = true;
    // The limit covers all particles of this emitter alive at once; six stone bursts of 60 fit, a
    // seventh does not.
    ps->maxParticles = 400;
    return ps;
}

}  // namespace

engine::ParticleSystem* HitFeedback::ImpactFx() {
    if (g_impact.get() == nullptr)
        g_impact = MakeFx("HitImpactFx", {1.0f, 0.92f, 0.6f, 1.0f}, {1.0f, 0.4f, 0.15f, 0.0f}, {2.5f, 5.0f},
                          {0.12f, 0.22f}, {0.15f, 0.3f}, 0.6f, 4.0f);
    return g_impact.get();
}

engine::ParticleSystem* HitFeedback::DeathFx() {
    if (g_death.get() == nullptr) {
        g_death = MakeFx("DeathFx", {0.85f, 0.82f, 0.75f, 0.9f}, {0.6f, 0.58f, 0.55f, 0.0f}, {1.0f, 2.5f},
                         {0.35f, 0.7f}, {0.5f, 0.9f}, -0.15f, 2.5f);
        if (g_death.get() != nullptr) g_death->endSizeFactor = 1.8f;  // dust spreads as it fades
    }
    return g_death.get();
}

engine::ParticleSystem* HitFeedback::BurstFx() {
    if (g_burst.get() == nullptr)
        g_burst = MakeFx("StoneBurstFx", {1.0f, 0.68f, 0.25f, 1.0f}, {0.45f, 0.38f, 0.32f, 0.0f},
                         {3.0f, 8.0f}, {0.8f, 1.6f}, {0.6f, 1.1f}, 0.4f, 3.0f);
    return g_burst.get();
}

// Enlarges effects far from the camera so that they stay readable: 1 up to 12 units away, 2.5 at
// 30, and 4 from 48 on. Without a main camera the size is left unscaled.
float HitFeedback::DistanceScale(const engine::Vector3& position) {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return 1.0f;
    const float d = glm::length(position - camera->transform().position());
    return std::clamp(d / 12.0f, 1.0f, 4.0f);
}

void HitFeedback::OnCharacterHit(CharacterView& view) {
    GetOrAdd<HitFlash>(view.gameObject()).Flash();
    const engine::Vector3 chest = view.transform().position() + engine::Vector3(0, 1.1f, 0);
    if (engine::ParticleSystem* fx = ImpactFx()) {
        const float k = DistanceScale(chest);
        // Start values are set from fixed numbers on every hit, so scaling does not pile up and
        // the sizes a door hit left on this shared emitter do not carry over. Speed grows with the
        // square root: at scale 4, particles are four times as large but only twice as fast.
        fx->startSize = engine::Vector2(0.12f, 0.22f) * k;
        fx->startSpeed = engine::Vector2(2.5f, 5.0f) * std::sqrt(k);
        fx->transform().SetPosition(chest);
        fx->Emit(10);
    }
}

void HitFeedback::OnDoorHit(engine::Transform& door, float health01) {
    GetOrAdd<DoorDamageView>(door.gameObject()).OnHit(health01);
    const ShakeConfig& shake = HitFeedbackConfig::Get().doorShake;
    CameraShake::Kick(shake.amplitude, shake.duration);
    if (engine::ParticleSystem* fx = ImpactFx()) {
        // The offset is in world axes; the door's rotation does not turn it.
        const engine::Vector3 at = door.position() + engine::Vector3(0, 1.5f, 0.2f);
        const float k = DistanceScale(at);
        fx->startSize = engine::Vector2(0.15f, 0.3f) * k;
        fx->startSpeed = engine::Vector2(2.0f, 4.0f) * std::sqrt(k);
        fx->transform().SetPosition(at);
        fx->Emit(8);
    }
}

// Adds no component to the dying unit, so the effect does not depend on the view after this call.
// Only the size is scaled with distance; the speed stays as DeathFx set it.
void HitFeedback::OnCharacterDeath(const CharacterView& view) {
    if (engine::ParticleSystem* fx = DeathFx()) {
        const engine::Vector3 at = view.transform().position() + engine::Vector3(0, 0.4f, 0);
        const float k = DistanceScale(at);
        fx->startSize = engine::Vector2(0.35f, 0.7f) * k;
        fx->transform().SetPosition(at);
        fx->Emit(16);
    }
}

// The shake is started before the emitter is looked up, so it happens even if no particles can be
// shown.
void HitFeedback::OnStoneBurst(const engine::Vector3& position) {
    const ShakeConfig& shake = HitFeedbackConfig::Get().stoneShake;
    CameraShake::Kick(shake.amplitude, shake.duration);
    if (engine::ParticleSystem* fx = BurstFx()) {
        const float k = DistanceScale(position);
        fx->startSize = engine::Vector2(0.8f, 1.6f) * k;
        fx->startSpeed = engine::Vector2(3.0f, 8.0f) * std::sqrt(k);
        fx->transform().SetPosition(position + engine::Vector3(0, 0.3f, 0));
        fx->Emit(60);
    }
}

void HitFeedback::PulseBar(engine::GameObject& bar) {
    GetOrAdd<UiPulse>(bar).Pulse();
}

}  // namespace Client
