/*
 * Works through each dying character in a fixed order: out of its team list, death look and body
 * record, top effect back to its pool, battle checks, and last the entity itself. The checks read
 * the team list, so the removal has to come before them. The entity goes last because the earlier
 * steps still read its components.
 */
#include "client/systems/CharacterDestroySystem.h"

#include <algorithm>

#include "client/components/BattleEvents.h"
#include "client/components/DeathComponents.h"
#include "client/config/Idents.h"
#include "client/services/GameSound.h"
#include "client/view/CharacterView.h"
#include "client/view/HitFeedback.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Tween.h"

namespace Client {

namespace {

// Takes one entry out: a root listed twice would otherwise leave the team short by one too many.
void RemoveOnce(std::vector<engine::Ref<engine::Transform>>& list, const engine::Transform* root) {
    // Compares the resolved pointers, so a null root matches the first entry whose transform is
    // gone.
    auto it = std::find_if(list.begin(), list.end(),
                           [root](const engine::Ref<engine::Transform>& t) { return t.get() == root; });
    if (it != list.end()) list.erase(it);
}

}  // namespace

void CharacterDestroySystem::Run() {
    for (auto e : *_filter) {
        const Character& character = _filter->Get1(e);
        CharacterView* view = character.view.get();
        if (auto* team = _gameService->GetCharacterTransforms(character.teamId)) {
            // A body already gone leaves a dead reference behind; that is the entry to drop.
            RemoveOnce(*team, view != nullptr ? &view->transform() : nullptr);
        }
        if (view != nullptr) Die(*view);

        // Has guards the Get, which would otherwise attach a new CharacterTopFx to a dying entity.
        if (_world->Has<CharacterTopFx>(e)) {
            if (engine::Transform* fx = _world->Get<CharacterTopFx>(e).transform.get())
                _poolService->fx.Destroy(fx->gameObject());
        }

        // Both requests can go out together: with no enemy and no wave point left, the skip
        // command is raised beside the all-dead event. Each gets an entity of its own.
        const bool noEnemy = _gameService->teamBTransforms.empty();
        if (noEnemy && _wavePoints->Count() == 0) _world->Get<EnemyAllDeadEvent>(_world->NewEntity());
        if (noEnemy) _world->Get<WavePointSkipTimerCmd>(_world->NewEntity());

        _world->DestroyEntity(e);
    }
}

void CharacterDestroySystem::Die(CharacterView& view) {
    GameSound::PlayAt(Sfx::Death, view.transform().position());
    HitFeedback::OnCharacterDeath(view);
    view.SetTrigger(Idents::Anim::die);
    if (engine::NavMeshAgent* agent = view.navAgent.get()) agent->SetEnabled(false);
    view.SetDeadMaterial();

    _colliders.clear();
    // Only colliders on the view's own object are gathered; child objects are not searched. The
    // member vector keeps its capacity from one death to the next.
    for (engine::Component* component : view.gameObject().components())
        if (auto* collider = dynamic_cast<engine::Collider*>(component)) _colliders.push_back(collider);
    for (engine::Collider* collider : _colliders) collider->SetEnabled(false);

    // Moves the animator's transform in its parent's space, over the same 3 s that the body is set
    // to lie.
    if (view.dieType == DieType::Horseman1) {
        if (engine::Animator* animator = view.animator.get())
            engine::Tweens::LocalMove(animator->transform(), {0.245f, 0, 0}, kHorsemanSlideSeconds,
                                      engine::Ease::OutCubic);
    }

    // Needs a new entity because Run destroys the character's own right after this, while the body
    // must stay visible for seconds more.
    _world->Get<CharacterDeadRemove>(_world->NewEntity()).Init(&view, kBodyLyingSeconds);
}

}  // namespace Client
