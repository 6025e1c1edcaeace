/*
 * Plays the fall sound, hides the door object and swaps the door's entity for an event entity.
 * Destroying the entity also takes it out of the filter, so the fall happens once, even when the
 * scene object is not set.
 */
#include "client/systems/DoorDestroySystem.h"

#include "client/components/BattleEvents.h"
#include "client/services/GameSound.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace Client {

void DoorDestroySystem::Run() {
    for (auto e : *_filter) {
        if (engine::Transform* door = _sceneData->door.get()) {
            GameSound::PlayAt(Sfx::DoorFall, door->position());
            door->gameObject().SetActive(false);
        } else
            engine::Log::Warning("DoorDestroySystem: SceneData.door is not set; nothing to hide");
        _world->Get<DoorDestroyEvent>(_world->NewEntity());
        _world->DestroyEntity(e);
    }
}

}  // namespace Client
