// Character records shared across subsystems: the character itself, its health, its current
// target (EyeArea2), targets and the eye-area trigger reports.
//
// A character is one entity plus one scene object copied from a template (CharacterView on its
// root); GameExtension::CreateCharacter is the only place that makes one. Team membership lives in
// GameService's lists, not here, so "alive" means "in a team list".
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ecs/EntityHandle.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace engine {
class Collider;
}

namespace Client {

class CharacterView;
class HealthBar_InstanceCanvas;

struct Character {
    engine::Ref<CharacterView> view;  // the unit's scene object
    int32_t teamId = 0;               // Idents::Team: 0 player, 1 enemy
    int32_t damage = 0;               // one melee hit; launched units get the damage upgrade on top
};

struct Health {
    int32_t max = 0;
    int32_t cur = 0;  // lowered by the damage step; 0 means dead
};

struct HealthBar {
    engine::Ref<HealthBar_InstanceCanvas> view;  // the floating bar above the unit
};

struct CharacterIncreaseDamageAbility {};  // tag: the unit carries the damage aura

// The unit's current target. A held target is kept while it lives, even when another enemy comes
// closer; EyeArea2System drops it only when its entity dies (or when the AI asks for a new one).
struct EyeArea2 {
    bool findOnlyDoor = false;  // the door is the only target ever taken
    bool isTargetFound = false;
    engine::Ref<engine::Transform> target;  // the target's root (a character's or the door's)
    engine::ecs::EntityHandle targetEntity;
    float radius = 1;          // metres; the first enemy inside it ends the search
    float targetDistance = 0;  // metres, local positions; 0 while nothing is held
    static void AutoReset(EyeArea2& e) { e = EyeArea2{}; }
};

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
