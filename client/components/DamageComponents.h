// The one record every source of harm ends in, and the events around it.
#pragma once

#include <cstdint>

#include "engine/ecs/EntityHandle.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace Client {

// On the victim's entity; one-frame. Sources add to `amount` (get-or-add, never overwrite), so all
// hits of a frame add up.
struct Damage {
    int32_t amount = 0;     // total damage received this frame
    bool isArrow = false;   // set by arrow hits
    bool needFall = false;  // always false
};

// A blow about to land; one per new entity, one-frame.
struct CharacterDamagePrepare {
    engine::ecs::EntityHandle targetEntity;          // the victim: a character or the door
    engine::Ref<engine::Transform> targetTransform;  // the victim's root transform
    engine::ecs::EntityHandle selfEntity;            // the attacker
    int32_t damageAmount = 0;
    void Init(engine::ecs::EntityHandle target, engine::Ref<engine::Transform> transform,
              engine::ecs::EntityHandle self, int32_t amount) {
        targetEntity = target;
        targetTransform = transform;
        selfEntity = self;
        damageAmount = amount;
    }
};

struct HealthZeroEvent {};  // on the victim's entity: health reached zero this frame

}  // namespace Client
