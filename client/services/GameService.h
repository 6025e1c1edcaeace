// GameService: the per-level registry of who is alive on each team, of hittable colliders that
// belong to no character (the door's), and of the door as a target. One per level scene; created
// by the level start-up and injected into the systems. Membership of the team lists is what the
// game counts as alive.
#pragma once

#include <unordered_map>
#include <vector>

#include "client/components/CharacterComponents.h"
#include "engine/ecs/EntityHandle.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace engine {
class Collider;
}

namespace Client {

class GameService {
public:
    GameService();

    std::vector<engine::Ref<engine::Transform>>
        teamATransforms;  // living player-team roots, in creation order
    std::vector<engine::Ref<engine::Transform>> teamBTransforms;  // the same for the enemy team
    std::unordered_map<const engine::Collider*, engine::ecs::EntityHandle> colliders;
    CharacterTarget doorTarget;

    // 0 gives the player list, 1 the enemy list, anything else none.
    std::vector<engine::Ref<engine::Transform>>* GetCharacterTransforms(int teamId);
    // Physics layer of a team's eye areas: 14 for team 0, 15 for team 1, -1 otherwise.
    static int GetEyeAreaLayerForTeam(int teamId);
};

}  // namespace Client
