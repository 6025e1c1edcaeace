// EyeArea: the trigger volume of a unit's aura, on a child of the character. It turns the engine's
// trigger reports into EyeAreaCollision lists on the owning character's entity, which the aura
// reads once per frame; reports for a dead entity are dropped.
#pragma once

#include "engine/ecs/EntityHandle.h"
#include "engine/scene/Behaviour.h"

namespace Client {

class EyeArea final : public engine::Behaviour {
public:
    bool detectSelfTeam = false;          // the volume sees its own team: put on the team's eye-area layer
    engine::ecs::EntityHandle ecsEntity;  // the owning character, set by CreateCharacter

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    template <class V>
    void Reflect(V& v) {
        v("detectSelfTeam", detectSelfTeam);
    }
};

}  // namespace Client
