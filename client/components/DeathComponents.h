// Records of dying characters, the door and the effects shown above characters.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/ecs/EntityHandle.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"

namespace Client {

class CharacterView;

struct Door {};  // tag on the door's entity (which also carries its Health)

// On the door's entity (added with it when the scene names a door): the door's transform, where
// its hit feedback plays.
struct DoorFeedback {
    engine::Ref<engine::Transform> door;
};

// A dead body on its own entity, waiting to sink and be removed.
struct CharacterDeadRemove {
    int32_t state = 0;  // 0 lying, 1 sinking
    float delay = 0;    // seconds left in the current state
    engine::Ref<CharacterView> view;
    void Init(engine::Ref<CharacterView> body, float seconds) {
        view = body;
        delay = seconds;
    }
};

// Command on a new entity: show `prefab` above the character `entity`. Waits while the character
// already carries an effect.
struct CharacterTopFxShow {
    engine::AssetRef<engine::Template> prefab;
    engine::ecs::EntityHandle entity;
    void Init(engine::AssetRef<engine::Template> fx, engine::ecs::EntityHandle character) {
        prefab = std::move(fx);
        entity = character;
    }
    static void AutoReset(CharacterTopFxShow& c) { c = CharacterTopFxShow{}; }
};

// Command on a new entity: take the effect away from the character `entity`. Waits until it has one.
struct CharacterTopFxHide {
    engine::ecs::EntityHandle entity;
};

// On the character's entity: the pooled effect instance and the transform it follows.
struct CharacterTopFx {
    engine::Ref<engine::Transform> transform;
    engine::Ref<engine::Transform> target;
};

}  // namespace Client
