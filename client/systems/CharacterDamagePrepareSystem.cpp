/*
 * Turns each pending blow into its result in one pass, with the attacker's view choosing the path.
 * A melee blow is written straight into the victim's Damage. A ranged blow goes through AimShot,
 * which works out start, aim and launch velocity, and ends as a new Arrow entity that carries the
 * damage with it. Attacker and victim are held as handles and unpacked at each use, because either
 * may have died since the blow was issued.
 */
#include "client/systems/CharacterDamagePrepareSystem.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "client/components/ProjectileComponents.h"
#include "client/services/GameSound.h"
#include "client/systems/GameExtension.h"
#include "client/view/CharacterView.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"

namespace Client {

namespace {

// Two decimals per component for the log line; a vector too long for the buffer is cut short by
// snprintf, not written past its end.
std::string Text(const engine::Vector3& v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return text;
}

}  // namespace

void CharacterDamagePrepareSystem::Run() {
    for (auto e : *_filter) {
        const CharacterDamagePrepare& blow = _filter->Get1(e);
        int attacker = -1;
        // Unpack has to come first: attacker is a real entity for Has to test only once it
        // succeeds.
        if (!blow.selfEntity.Unpack(*_world, attacker) || !_world->Has<Character>(attacker)) continue;
        const CharacterView* view = _world->Get<Character>(attacker).view.get();
        if (view == nullptr) continue;
        switch (view->unitAttackType) {
            case UnitAttackType::Melee:
                Melee(*view, blow);
                break;
            case UnitAttackType::Remote:
                Ranged(*view, blow);
                break;
            case UnitAttackType::None:
                break;
        }
    }
}

// The effect needs only the attacker, so it plays even when the victim is already gone, while
// sound and damage stop there. A missing target transform costs the sound alone; the damage still
// lands.
void CharacterDamagePrepareSystem::Melee(const CharacterView& attacker, const CharacterDamagePrepare& blow) {
    attacker.RefreshPoses();
    if (const engine::Transform* point = attacker.blowPoint.get()) {
        if (engine::GameObject* fx = _sceneData != nullptr ? _sceneData->characterBlowFx.get() : nullptr) {
            fx->transform().SetPosition(point->position());
            if (auto* particles = fx->GetComponentInChildren<engine::ParticleSystem>(true)) particles->Play();
        }
    }
    int target = -1;
    if (!blow.targetEntity.Unpack(*_world, target)) return;  // the victim died earlier this frame
    if (const engine::Transform* victim = blow.targetTransform.get())
        GameSound::PlayClipAt(
            attacker.blowSound.empty() ? GameSound::ClipName(Sfx::SwordHit) : attacker.blowSound,
            victim->position());
    // Added, not assigned, so several blows on one victim sum up: 3 and then 2 leave 5.
    _world->Get<Damage>(target).amount += blow.damageAmount;
}

// The distance runs from the start to the target's root, before lead and height are added, and it
// decides both the lead and the arc. A target 10 m away walking at 2 m/s is aimed at 2 m ahead of
// its root and 1.3 m up, with a lob peak of 1 m. At exactly 3 m the lead already applies.
CharacterDamagePrepareSystem::Shot CharacterDamagePrepareSystem::AimShot(const CharacterView& attacker,
                                                                         const engine::Transform& target,
                                                                         const engine::Vector3& lead,
                                                                         float gravityY) {
    Shot shot;
    // Comes before the blow point is read, so that the shot starts from the refreshed pose.
    attacker.RefreshPoses();
    const engine::Transform* point = attacker.blowPoint.get();
    shot.start = point != nullptr ? point->position() : attacker.transform().position();
    const engine::Vector3 at = target.position();
    shot.distance = glm::distance(shot.start, at);
    shot.aim = shot.distance < kLeadDistance ? at : at + lead;
    shot.aim.y += kAimHeight;
    if (attacker.projectile.useParabolicTrajectory) {
        shot.velocity =
            GameExtension::GetVelocityForThrow(shot.start, shot.aim, gravityY, kArcPerMetre * shot.distance);
    } else {
        const engine::Vector3 dir = shot.aim - shot.start;
        const float length = glm::length(dir);
        // With start and aim on the same spot the division would give NaN, so the velocity is zero
        // instead.
        shot.velocity = length > 0 ? dir / length * kStraightSpeed : engine::Vector3(0.0f);
    }
    return shot;
}

// Only the target's transform is required here. If the victim's entity is gone, is no Character or
// has no navigation agent, the lead stays zero and the shot is still made at the transform's
// position.
void CharacterDamagePrepareSystem::Ranged(const CharacterView& attacker, const CharacterDamagePrepare& blow) {
    const engine::Transform* target = blow.targetTransform.get();
    if (target == nullptr) return;
    engine::Vector3 lead(0.0f);
    int victim = -1;
    if (blow.targetEntity.Unpack(*_world, victim) && _world->Has<Character>(victim)) {
        const CharacterView* victimView = _world->Get<Character>(victim).view.get();
        if (victimView != nullptr && victimView->navAgent.get() != nullptr)
            lead = victimView->navAgent->velocity();
    }
    const Shot shot = AimShot(attacker, *target, lead, engine::Physics::gravity().y);
    // Every component can be NaN (no gravity makes the flight time 0 and x, z divide by it).
    const engine::Vector3& v = shot.velocity;
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        // Start, aim, distance and velocity first, the way tools that read the log expect them.
        char distance[32];
        std::snprintf(distance, sizeof distance, "%.2f", shot.distance);
        engine::Log::Error(Text(shot.start) + " " + Text(shot.aim) + " " + distance + " " +
                               Text(shot.velocity) +
                               ": CharacterDamagePrepareSystem: no lob reaches the aim under gravity " +
                               Text(engine::Physics::gravity()) + "; the shot is dropped",
                           attacker.name());
        return;  // an arrow with no real velocity would fly nowhere
    }
    int shooter = -1;
    // The shooter's entity is needed for its team, which the arrow keeps from launch on.
    if (!blow.selfEntity.Unpack(*_world, shooter) || !_world->Has<Character>(shooter)) return;
    Arrow& arrow = _world->Get<Arrow>(_world->NewEntity());
    arrow.Init(shot.start, shot.velocity, _world->Get<Character>(shooter).teamId, attacker.projectile);
    arrow.useGravity = attacker.projectile.useParabolicTrajectory;
    arrow.damage = blow.damageAmount;
}

}  // namespace Client
