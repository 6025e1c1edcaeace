/*
 * Steps each character through Idle, Pursuit and Attack, using the target and distance held in its
 * EyeArea2. A tick first chooses a state for an uninitialised entity, then clears the animation
 * flags if asked, then runs the current state's entry step once and its transition checks. Blows
 * are not applied here: each becomes a new entity carrying CharacterDamagePrepare. The attack
 * event must be raised before the tick that is to use it, since every processed character has it
 * cleared at the end.
 */
#include "client/systems/AiAttackSystem.h"

#include <cmath>

#include "client/components/DamageComponents.h"
#include "client/config/Idents.h"
#include "client/systems/EcsExtension.h"
#include "client/view/CharacterView.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"

namespace Client {

namespace {

using State = AiAttack::State;

// `from` turned towards `to` by at most maxDegrees.
engine::Quaternion RotateTowards(const engine::Quaternion& from, const engine::Quaternion& to,
                                 float maxDegrees) {
    // The dot product of unit quaternions is the cosine of half the angle between them. Its sign
    // is dropped because q and -q are the same rotation.
    const float cosHalf = std::fabs(glm::dot(from, to));
    // Rounding can push the cosine past 1, where the arc cosine is undefined, so that case counts
    // as no angle. A cosine of 0.7071 gives 45 degrees, doubled to 90.
    const float angle = cosHalf >= 1.0f ? 0.0f : 2.0f * engine::pmath::Acos(cosHalf) * engine::math::kRad2Deg;
    if (angle <= maxDegrees || angle == 0.0f) return to;
    // The step is a fraction of the whole angle: 9 degrees allowed out of 90 gives 0.1.
    return engine::math::Slerp(from, to, maxDegrees / angle);
}

// The rest of an agent's path is never shorter than the straight line from where it stands to its
// destination; within this much slack for the two points' own placement on the navmesh (metres), a
// longer straight line answers "is the path shorter than reach?" without measuring the path.
constexpr float kPathSlack = 1.0f;

bool PathShorterThan(const engine::NavMeshAgent& agent, float reach) {
    const float line = glm::length(agent.destination() - agent.transform().position());
    // With a reach of 2, a straight line longer than 3 answers without asking the agent for its
    // remaining distance.
    if (line > reach + kPathSlack) return false;
    return agent.remainingDistance() < reach;
}

}  // namespace

void AiAttackSystem::Run() {
    Tick(engine::Time::DeltaTime());
}

void AiAttackSystem::Tick(float deltaTime) {
    for (auto e : *_filter) {
        Character& character = _filter->Get1(e);
        EyeArea2& eye = _filter->Get2(e);
        AiAttack& attack = _filter->Get3(e);
        CharacterView* view = character.view.get();
        if (view == nullptr) continue;  // the body is gone; the death step removes the entity
        engine::NavMeshAgent* agent = view->navAgent.get();
        engine::Transform* target = eye.target.get();
        const bool held = eye.isTargetFound && target != nullptr;
        const float reach = view->meeleAttackDistance;
        const float distance = eye.targetDistance;

        if (!attack.isInit) {
            // A distance that compares neither way (NaN) counts as no target.
            if (!held) {
                attack.state = State::Idle;
            } else if (distance <= reach) {
                attack.state = State::Attack;
            } else if (distance > reach) {
                attack.state = State::Pursuit;
            } else {
                attack.state = State::Idle;
            }
            attack.needResetCharacter = true;
            attack.isStateInit = false;
            attack.isInit = true;
        }
        // This has to come before the switch, whose entry steps raise one of these flags for the
        // new state.
        if (attack.needResetCharacter) {
            view->SetBool(Idents::Anim::isAttack, false);
            view->SetBool(Idents::Anim::isWalk, false);
            attack.needResetCharacter = false;
        }

        switch (attack.state) {
            case State::Idle:
                attack.isStateInit = true;
                // Distance is not checked here; Attack itself passes a target that is too far on
                // to Pursuit.
                if (held) EcsExtension::SetState(attack, State::Attack);
                break;
            case State::Pursuit:
                if (!attack.isStateInit) {
                    attack.isStateInit = true;
                    view->SetBool(Idents::Anim::isWalk, true);
                    // The target is tested here because this entry step runs before the held check
                    // below.
                    if (agent != nullptr && target != nullptr) agent->SetDestination(target->localPosition());
                }
                if (!held) {
                    EcsExtension::SetState(attack, State::Idle);
                } else if (distance < reach) {
                    EcsExtension::SetState(attack, State::Attack);
                } else if (agent != nullptr && PathShorterThan(*agent, reach)) {
                    // The agent is nearly at its old destination but the target is still out of
                    // reach, so it is sent to where the target stands now. Until then the old path
                    // is kept.
                    agent->SetDestination(target->localPosition());
                }
                break;
            case State::Attack: {
                if (!attack.isStateInit) {
                    attack.isStateInit = true;
                    view->SetBool(Idents::Anim::isAttack, true);
                    // Dropping the path keeps the agent from walking on towards its pursuit
                    // destination while it attacks.
                    if (agent != nullptr) agent->ResetPath();
                }
                // Leaving here also guards the code below, which dereferences the target.
                if (!held) {
                    EcsExtension::SetState(attack, State::Idle);
                    break;
                }
                engine::Transform& self = view->transform();
                engine::Vector3 look = target->localPosition() - self.position();
                // Height is ignored so that the body turns only about the vertical axis.
                look.y = 0;
                // A target directly above or below leaves no horizontal direction, and normalising
                // a zero vector would divide by zero.
                if (glm::length(look) > 1e-5f) {
                    const engine::Quaternion goal = engine::math::LookRotation(glm::normalize(look));
                    self.SetRotation(RotateTowards(self.rotation(), goal, kTurnSpeed * deltaTime));
                }
                // The blow comes before the range check, so an event in the same tick as the
                // target's retreat still counts.
                if (attack.animAttackEvent) AttackTarget(character, eye, e);
                // Pursuit ends below reach but Attack ends only at reach plus the margin, so a
                // target hovering around reach does not flip the state every tick.
                if (distance >= reach + kLeaveMargin) EcsExtension::SetState(attack, State::Pursuit);
                break;
            }
        }
        // Cleared in every state, so an event that arrives outside Attack cannot cause a blow
        // later.
        attack.animAttackEvent = false;
    }
}

// Melee blows take their damage from the character, remote ones from the view's projectile.
// Without a view, or with another attack type, the blow is still created with an amount of 0.
void AiAttackSystem::AttackTarget(const Character& character, const EyeArea2& eye, int entity) {
    int32_t amount = 0;
    if (const CharacterView* view = character.view.get()) {
        if (view->unitAttackType == UnitAttackType::Melee) amount = character.damage;
        if (view->unitAttackType == UnitAttackType::Remote) amount = view->projectile.damage;
    }
    const int blow = _world->NewEntity();
    _world->Get<CharacterDamagePrepare>(blow).Init(eye.targetEntity, eye.target, _world->Pack(entity),
                                                   amount);
}

}  // namespace Client
