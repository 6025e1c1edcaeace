// GameExtension: creating a character, and the small team and geometry helpers around it.
//
// CreateCharacter is the only place that makes a unit: it copies the template into the scene,
// gives the copy its entity and every record the unit needs (Character, EyeArea2, Health, the AI
// record, the optional aura tag and health bar), puts it on its team's layer and appends its root
// to the team list of GameService, which is what the game counts as alive. The navigation agent,
// the animator and the attack records are left alone: the unit starts idle.
#pragma once

#include <vector>

#include "client/components/CharacterComponents.h"
#include "client/config/Config.h"
#include "client/services/GameService.h"
#include "engine/core/Math.h"
#include "engine/ecs/World.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"

namespace Client {

class CharacterRagdoll;

struct GameExtension {
    // Returns the new entity, or -1 (with an error naming the template) when the template's root
    // has no CharacterView or the team id is not 0 or 1; nothing is left behind then.
    static int CreateCharacter(engine::ecs::World& world, GameService& gameService, const Config& config,
                               const engine::Template& characterTemplate, const engine::Vector3& position,
                               const engine::Quaternion& rotation, int teamId);

    // 0 <-> 1; anything else -1.
    static int GetEnemyTeamId(int teamId);

    // The first candidate (in list order, skipping ignoreTransform and gone transforms) closer than
    // minDistanceForBreak; failing that the nearest, the earlier on ties. -1 when none. Distances
    // are between local positions.
    static int GetMeleeTransform(const std::vector<engine::Ref<engine::Transform>>& transforms,
                                 const engine::Vector3& position, const engine::Transform* ignoreTransform,
                                 float minDistanceForBreak);

    static void Init(Health& health, int cur, int max) {
        health.max = max;
        health.cur = cur;
    }

    // Launch velocity of a lob from start that peaks `h` above it and comes down at target's
    // height, under vertical gravity `gravityY` (negative). Not a number when gravityY >= 0 or h < 0;
    // callers check.
    static engine::Vector3 GetVelocityForThrow(const engine::Vector3& start, const engine::Vector3& target,
                                               float gravityY, float h);
    // Looks along (dir.x, 0, dir.z) with world up; identity for a vertical or zero dir.
    static engine::Quaternion GetRotationIgnoreY(const engine::Vector3& dir);
    // (0, 0, 1) turned by Euler(eulerOffset.x, eulerOffset.y, 0) degrees and then by `forward`.
    static engine::Vector3 GetRandomDirectionOfForward(const engine::Quaternion& forward,
                                                       const engine::Vector2& eulerOffset);
    // Spins a body for the ragdoll test tool: +-(0, r, 0) with r in [0.3, maxForceTorque] added to
    // bones 2 and 7 and taken from bones 4 and 9. Bodies with fewer bones get what they have.
    static void AddRandomForce(CharacterRagdoll& ragdoll, float maxForceTorque);
};

}  // namespace Client
