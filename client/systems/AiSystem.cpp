/*
 * Tick gathers frame time and, once enough has passed, runs Think for all units in one frame.
 * Think has three stages: it chooses thinkState from the current state, applies a change by
 * dropping the old fight and its animation flags, and then runs the activity of the state now in
 * force. In that last stage a subState of 0 marks an entry still to be done. Because the stages
 * run in this order, a new activity starts in the step that chose it.
 */
#include "client/systems/AiSystem.h"

#include <cmath>

#include "client/components/AiComponents.h"
#include "client/config/Idents.h"
#include "client/systems/EcsExtension.h"
#include "client/view/CharacterView.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

namespace Client {

using State = Ai::State;

void AiSystem::Run() {
    Tick(engine::Time::DeltaTime());
}

void AiSystem::Tick(float deltaTime) {
    _time += deltaTime;
    if (!(_time > kThinkPeriod)) return;
    for (auto e : *_filter) Think(e, _filter->Get1(e), _filter->Get2(e), _filter->Get3(e));
    // A total of 0.31 s runs a step and leaves 0.01. A stall of 1 s also runs one step and leaves
    // about 0.1.
    _time = std::fmod(_time, kThinkPeriod);
}

void AiSystem::Think(int entity, Character& character, EyeArea2& eye, Ai& ai) {
    CharacterView* view = character.view.get();
    if (view == nullptr) return;  // the body is gone; the death step removes the entity
    engine::NavMeshAgent* agent = view->navAgent.get();
    // True implies a non-null agent, which the Idle entry relies on when it resets the path.
    const bool onNavMesh = agent != nullptr && agent->isOnNavMesh();
    const bool canLeaveDoorWhenHit = _config->enemy.canExitOfAttackDoorIfSelfHit;
    const CharacterTarget& door = _gameService->doorTarget;
    const bool doorAlive = door.IsAlive() && door.transform.get() != nullptr;

    // Being hit at the door drops the door as target, so the next target pass looks for characters.
    if (canLeaveDoorWhenHit && ai.state == State::AttackDoor && ai.selfHit) EcsExtension::UpdateTarget(eye);

    switch (ai.state) {
        case State::Idle:
            if (!onNavMesh) {
                ai.SetThinkState(State::Idle);
            } else if (eye.isTargetFound) {
                // A found target comes before the door, so an idle enemy fights characters first
                // and walks to the door only when it sees none.
                ai.SetThinkState(State::Attack);
            } else if (character.teamId == Idents::Team::EnemyId && doorAlive) {
                ai.SetThinkState(State::MoveToDoor);
            }
            break;
        case State::Attack:
            if (!eye.isTargetFound) ai.SetThinkState(State::Idle);
            break;
        case State::MoveToDoor:
            // The flag was set by an earlier step on arrival, when the door was also made the
            // target. Testing it first makes the unit fight the door even if isTargetFound is set.
            if (ai.taskComplete) {
                ai.SetThinkState(State::AttackDoor);
            } else if (eye.isTargetFound) {
                ai.SetThinkState(State::Attack);
            }
            break;
        case State::AttackDoor:
            if (!doorAlive) {
                ai.SetThinkState(State::Idle);
            } else if (canLeaveDoorWhenHit && !view->attackOnlyDoor && ai.selfHit) {
                ai.SetThinkState(State::Attack);
            }
            break;
        case State::None:
            if (!ai.needNoneState && onNavMesh) ai.SetThinkState(State::Idle);
            break;
    }
    // Placed after the switch so that it overrides whatever was chosen there. The unit then stays
    // in None until needNoneState is cleared and it stands on the nav mesh.
    if (ai.needNoneState && ai.state != State::None) ai.SetThinkState(State::None);

    if (ai.thinkState != ai.state) {
        // Attack and AttackDoor both use this record, so it is dropped even when going from one to
        // the other. The animation flags are cleared here because AiAttackSystem no longer visits
        // the unit once the record is gone.
        if (_world->Has<AiAttack>(entity)) _world->Del<AiAttack>(entity);
        view->SetBool(Idents::Anim::isAttack, false);
        view->SetBool(Idents::Anim::isWalk, false);
        ai.taskComplete = false;
        ai.SetState(ai.thinkState);
    }

    switch (ai.state) {
        case State::Idle:
            if (ai.subState != 0) break;
            if (onNavMesh) {
                agent->ResetPath();
            } else {
                // Not pausing play: the unit simply stays idle, and the warning names it once per entry.
                engine::Log::Warning("Unit not on nav mesh", agent != nullptr ? agent->gameObject().name()
                                                                              : view->gameObject().name());
            }
            view->SetBool(Idents::Anim::isWalk, false);
            ai.subState = 1;
            break;
        case State::Attack:
        case State::AttackDoor:
            if (ai.subState != 0) break;
            // Called for its effect of adding the record; the returned reference is not needed.
            // AiAttackSystem picks the unit up from there and chooses a starting state itself.
            _world->Get<AiAttack>(entity);
            ai.subState = 1;
            break;
        case State::MoveToDoor:
            if (ai.subState == 0) {
                if (agent != nullptr && door.transform.get() != nullptr)
                    agent->SetDestination(door.transform->position());
                view->SetBool(Idents::Anim::isWalk, true);
                ai.subState = 1;
            } else if (agent != nullptr && agent->remainingDistance() < view->meeleAttackDistance) {
                if (doorAlive) EcsExtension::SetCustomTarget(eye, door.transform, door.entity);
                ai.taskComplete = true;
            }
            break;
        case State::None:
            break;
    }
    // Cleared last, because both door checks above read it. It therefore stands for hits taken
    // since the previous step.
    ai.selfHit = false;
}

}  // namespace Client
