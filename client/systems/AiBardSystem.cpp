/*
 * Works in two stages for each support unit: the first switch reads the current state and the
 * distance to the ally and sets thinkState, the second carries out a change on the animator and
 * agent. State is brought level with thinkState only after that, so entry actions run once per
 * change. One timer serves all units, so their destination refreshes fall in the same frame.
 */
#include "client/systems/AiBardSystem.h"

#include <cmath>

#include "client/config/Idents.h"
#include "client/view/CharacterView.h"
#include "engine/core/Time.h"

namespace Client {

using State = AiBard::State;

void AiBardSystem::Run() {
    Tick(engine::Time::DeltaTime());
}

void AiBardSystem::Tick(float deltaTime) {
    _time += deltaTime;
    // With 0.49 s gathered, a 0.02 s frame gives 0.51: the refresh is allowed and 0.01 is carried
    // over. A single 1.2 s frame also allows just one refresh and carries 0.2.
    _canDestinationUpdate = _time > kDestinationPeriod;
    _time = std::fmod(_time, kDestinationPeriod);

    for (auto e : *_filter) {
        Character& character = _filter->Get1(e);
        AiBard& bard = _filter->Get2(e);
        CharacterView* view = character.view.get();
        if (view == nullptr) continue;  // the body is gone; the death step removes the entity
        auto* team = _gameService->GetCharacterTransforms(character.teamId);
        // Without a usable first ally the unit is skipped whole, so it keeps its present state,
        // animation and path.
        if (team == nullptr || team->empty() || (*team)[0].get() == nullptr) continue;
        bard.allyTransform = (*team)[0];
        engine::Transform& ally = *bard.allyTransform;
        const float d = glm::distance(ally.localPosition(), view->transform().localPosition());

        switch (bard.state) {
            case State::Idle:
                // A unit already beside its ally also goes through MoveToAlly: it starts walking
                // in this pass and changes to music in the next.
                bard.SetThinkState(State::MoveToAlly);
                break;
            case State::MoveToAlly:
                // At 2.2 m neither distance test fires, so a walking unit walks on and a playing
                // unit plays on.
                if (d < kPlayDistance) bard.SetThinkState(State::PlayMusic);
                break;
            case State::PlayMusic:
                if (d > kFollowDistance) bard.SetThinkState(State::MoveToAlly);
                break;
            case State::None:
                break;
        }

        engine::Animator* animator = view->animator.get();
        engine::NavMeshAgent* agent = view->navAgent.get();
        // No change of state, so the one thing left to do is to follow an ally that moves.
        // Entering MoveToAlly sets its own destination and does not wait for the timer.
        if (bard.thinkState == bard.state) {
            if (bard.state == State::MoveToAlly && _canDestinationUpdate && agent != nullptr)
                agent->SetDestination(ally.localPosition());
            continue;
        }
        // Has to happen while state still holds the old value. The entries for Idle and MoveToAlly
        // touch only the walk flag, so the music animation would otherwise run on.
        if (bard.state == State::PlayMusic && animator != nullptr)
            animator->SetBool(Idents::Anim::playMusic, false);
        switch (bard.thinkState) {
            case State::Idle:
                if (animator != nullptr) animator->SetBool(Idents::Anim::isWalk, false);
                if (agent != nullptr) agent->ResetPath();
                break;
            case State::MoveToAlly:
                if (animator != nullptr) animator->SetBool(Idents::Anim::isWalk, true);
                if (agent != nullptr) agent->SetDestination(ally.position());
                break;
            case State::PlayMusic:
                if (animator != nullptr) {
                    animator->SetBool(Idents::Anim::isWalk, false);
                    animator->SetBool(Idents::Anim::playMusic, true);
                }
                if (agent != nullptr) agent->ResetPath();
                break;
            case State::None:
                break;
        }
        bard.state = bard.thinkState;
    }
}

}  // namespace Client
