// Character records shared across subsystems: targets and the eye-area trigger reports.
#pragma once

#include <vector>

#include "engine/ecs/EntityHandle.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace engine {
class Collider;
}

namespace Client {

// Something to walk to and hit: an entity with its root transform.
struct CharacterTarget {
    engine::ecs::EntityHandle entity;
    engine::Ref<engine::Transform> transform;
    bool IsAlive() const { return entity.IsAlive(); }
};

// Colliders that entered and left a unit's eye-area volume since the previous pipeline run ended.
// One-frame: both lists start empty whenever the component is added. The pointers are valid for
// that frame only.
struct EyeAreaCollision {
    std::vector<engine::Collider*> enter;
    std::vector<engine::Collider*> exit;
    static void AutoReset(EyeAreaCollision& c) {
        c.enter.clear();
        c.exit.clear();
    }
};

}  // namespace Client
