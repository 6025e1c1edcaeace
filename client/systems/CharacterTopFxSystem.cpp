/*
 * Turns show and hide command entities into effects that stay on their characters. The
 * CharacterTopFx component is the shared state: Show adds it, Hide removes it and Follow reads it,
 * and its presence limits a character to one effect. A command entity is destroyed once applied,
 * so it does not run again next frame.
 */
#include "client/systems/CharacterTopFxSystem.h"

#include "client/view/CharacterView.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace Client {

void CharacterTopFxSystem::Run() {
    Hide();
    Show();
    Follow();
}

void CharacterTopFxSystem::Hide() {
    for (auto e : *_hideFilter) {
        int character = -1;
        if (!_hideFilter->Get1(e).entity.Unpack(*_world, character)) continue;
        if (!_world->Has<CharacterTopFx>(character)) continue;
        // The instance is returned to the pool before the component goes, because the component
        // holds the reference to it. If the instance no longer exists, the component is still
        // removed and the command is used up.
        if (engine::Transform* fx = _world->Get<CharacterTopFx>(character).transform.get())
            _poolService->fx.Destroy(fx->gameObject());
        _world->Del<CharacterTopFx>(character);
        _world->DestroyEntity(e);
    }
}

void CharacterTopFxSystem::Show() {
    for (auto e : *_showFilter) {
        const CharacterTopFxShow& cmd = _showFilter->Get1(e);
        int character = -1;
        if (!cmd.entity.Unpack(*_world, character)) continue;
        if (!_world->Has<Character>(character) || _world->Has<CharacterTopFx>(character)) continue;
        const CharacterView* view = _world->Get<Character>(character).view.get();
        if (view == nullptr) continue;  // its death step removes the entity and the wait ends with it
        const engine::Template* prefab = cmd.prefab.get();
        if (prefab == nullptr) {
            engine::Log::Error("CharacterTopFxSystem: a show command has no effect template; it is dropped");
            _world->DestroyEntity(e);
            continue;
        }
        // Get adds the component here, so a second show for this character later in the same loop
        // fails the Has check above.
        CharacterTopFx& fx = _world->Get<CharacterTopFx>(character);
        fx.target = view->topFxPoint ? view->topFxPoint : engine::Ref<engine::Transform>(view->transform());
        // No position is passed: Follow runs later in the same Run and places the new effect.
        fx.transform = &_poolService->fx.Instantiate(*prefab)->transform();
        _world->DestroyEntity(e);
    }
}

void CharacterTopFxSystem::Follow() {
    for (auto e : *_fxFilter) {
        const CharacterTopFx& fx = _fxFilter->Get1(e);
        engine::Transform* effect = fx.transform.get();
        const engine::Transform* target = fx.target.get();
        if (effect != nullptr && target != nullptr) effect->SetLocalPosition(target->position());
    }
}

}  // namespace Client
