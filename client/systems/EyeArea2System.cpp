/*
 * Gives each character with an EyeArea2 a target and its distance. A pass first checks the held
 * target, and only when there is none, or it has just been lost, picks a new one from the opposing
 * team's list or the door. isTargetFound decides which path runs, so code that sets or clears it
 * from outside steers the next pass.
 */
#include "client/systems/EyeArea2System.h"

#include "client/systems/GameExtension.h"
#include "client/view/CharacterView.h"

namespace Client {

void EyeArea2System::Run() {
    for (auto e : *_filter) {
        Character& character = _filter->Get1(e);
        EyeArea2& eye = _filter->Get2(e);
        CharacterView* view = character.view.get();
        if (view == nullptr) continue;  // the body is gone; the death step removes the entity
        engine::Transform& self = view->transform();
        const engine::Vector3 position = self.localPosition();

        if (eye.isTargetFound) {
            engine::Transform* target = eye.target.get();
            // Both checks are needed: the entity can be dead while its transform still exists, and
            // the transform can be gone while the entity lives. When either fails, control falls
            // through to the search below.
            if (eye.targetEntity.IsAlive() && target != nullptr) {
                eye.targetDistance = glm::distance(target->localPosition(), position);
                continue;
            }
            eye.isTargetFound = false;
            eye.targetDistance = 0;
        }

        if (!eye.findOnlyDoor) {
            auto* enemies =
                _gameService->GetCharacterTransforms(GameExtension::GetEnemyTeamId(character.teamId));
            if (enemies == nullptr) continue;
            // The radius only ends the scan early; it does not limit the result. With no enemy
            // inside it the nearest one at any distance is returned, and -1 means the list held no
            // usable candidate.
            const int index = GameExtension::GetMeleeTransform(*enemies, position, &self, eye.radius);
            if (index < 0) continue;
            engine::Transform* chosen = (*enemies)[static_cast<size_t>(index)].get();
            const CharacterView* targetView = chosen->GetComponent<CharacterView>();
            if (targetView == nullptr) continue;  // team lists hold character roots only
            eye.isTargetFound = true;
            eye.target = chosen;
            eye.targetEntity = targetView->ecsEntity;
            eye.targetDistance = glm::distance(chosen->localPosition(), position);
        } else if (_gameService->doorTarget.IsAlive()) {
            eye.isTargetFound = true;
            eye.target = _gameService->doorTarget.transform;
            eye.targetEntity = _gameService->doorTarget.entity;
            // The distance is 0 for this pass only; from the next one the held-target branch above
            // measures it.
            eye.targetDistance = 0;
        }
    }
}

}  // namespace Client
