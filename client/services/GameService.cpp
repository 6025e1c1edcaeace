/*
 * Picks the list or layer that belongs to a team id.
 */
#include "client/services/GameService.h"

#include "client/config/Idents.h"

namespace Client {

GameService::GameService() {
    // Room set aside up front, not a limit: the lists still grow past 128.
    teamATransforms.reserve(128);
    teamBTransforms.reserve(128);
    colliders.reserve(4);
}

// Points at the service's own list, so edits through it change the registry; check for null.
std::vector<engine::Ref<engine::Transform>>* GameService::GetCharacterTransforms(int teamId) {
    if (teamId == Idents::Team::PlayerId) return &teamATransforms;
    if (teamId == Idents::Team::EnemyId) return &teamBTransforms;
    return nullptr;
}

int GameService::GetEyeAreaLayerForTeam(int teamId) {
    if (teamId == Idents::Team::PlayerId) return Idents::Layers::EyeAreaDetectA;
    if (teamId == Idents::Team::EnemyId) return Idents::Layers::EyeAreaDetectB;
    return -1;
}

}  // namespace Client
