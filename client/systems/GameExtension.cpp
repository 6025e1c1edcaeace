/*
 * Builds a unit from a template and offers the stateless calculations used around units: enemy
 * team, nearest transform, throw velocity, rotations and a ragdoll push. Creation checks its input
 * first, then makes the entity and the scene copy, links the two in both directions, fills the
 * records from the view's settings and joins the team list last. The other helpers depend only on
 * their arguments, apart from those that draw random numbers.
 */
#include "client/systems/GameExtension.h"

#include <cmath>
#include <limits>
#include <string>

#include "client/components/CharacterAiComponents.h"
#include "client/config/Idents.h"
#include "client/view/CharacterRagdoll.h"
#include "client/view/CharacterView.h"
#include "client/view/EyeArea.h"
#include "client/view/HealthBar_InstanceCanvas.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace Client {

int GameExtension::CreateCharacter(engine::ecs::World& world, GameService& gameService, const Config& config,
                                   const engine::Template& characterTemplate, const engine::Vector3& position,
                                   const engine::Quaternion& rotation, int teamId) {
    const std::string what = "CreateCharacter(" + characterTemplate.path() + ")";
    std::vector<engine::Ref<engine::Transform>>* team = gameService.GetCharacterTransforms(teamId);
    if (team == nullptr) {
        engine::Log::Error("team id " + std::to_string(teamId) + " is neither 0 nor 1", what);
        return -1;
    }
    // Checked on the template, before any entity or copy exists, so a refusal has nothing to undo.
    // It is also why the copy's view is used below without a null check.
    if (characterTemplate.root().GetComponent<CharacterView>() == nullptr) {
        engine::Log::Error("the template's root has no CharacterView", what);
        return -1;
    }

    const int entity = world.NewEntity();
    Character& character = world.Get<Character>(entity);
    engine::GameObject* copy = engine::Instantiate(characterTemplate, position, rotation);
    CharacterView* view = copy->GetComponent<CharacterView>();
    character.view = view;
    // The handle leads from the scene object back to the entity; the eye area gets the same one
    // further down.
    view->ecsEntity = world.Pack(entity);

    character.teamId = teamId;
    // A missing layer is reported, but the unit is still created.
    if (static_cast<size_t>(teamId) < config.selfLayer.size())
        copy->SetLayer(config.selfLayer[static_cast<size_t>(teamId)]);
    else
        engine::Log::Error("Config.selfLayer has no layer for team " + std::to_string(teamId), what);
    character.damage = view->damage;

    if (HealthBar_InstanceCanvas* bar = view->healthBar.get()) {
        bar->SetFillAmount(1.0f);
        bar->SetTeam(teamId);
        // Shown once the unit is hurt (HealthBarSystem): a crowd of unhurt units shows no wall of
        // full bars.
        bar->gameObject().SetActive(false);
        world.Get<HealthBar>(entity).view = bar;
    }

    if (EyeArea* eye = view->eyeArea.get()) {
        // Set after the layer of the whole unit, so the eye area's own layer is the one that
        // stands.
        if (eye->detectSelfTeam) eye->gameObject().SetLayer(GameService::GetEyeAreaLayerForTeam(teamId));
        eye->ecsEntity = view->ecsEntity;
    }
    if (view->useIncreaseDamageAbility) world.Get<CharacterIncreaseDamageAbility>(entity);

    EyeArea2& eyeArea2 = world.Get<EyeArea2>(entity);
    // The unit looks for targets within its melee attack distance, so a target found in that
    // radius is already in reach.
    eyeArea2.radius = view->meeleAttackDistance;
    eyeArea2.findOnlyDoor = view->attackOnlyDoor;

    // A unit gets exactly one of the two AI records. DamageSystem sets selfHit on Ai only, so a
    // bard is not told that it was hit.
    if (view->aiType == CharacterAiType::Bard)
        world.Get<AiBard>(entity);
    else
        world.Get<Ai>(entity);

    Init(world.Get<Health>(entity), view->health, view->health);
    // Last step, so the list receives the unit only once its records are complete.
    team->emplace_back(&copy->transform());
    return entity;
}

int GameExtension::GetEnemyTeamId(int teamId) {
    switch (teamId) {
        case Idents::Team::PlayerId:
            return Idents::Team::EnemyId;
        case Idents::Team::EnemyId:
            return Idents::Team::PlayerId;
        default:
            return -1;
    }
}

int GameExtension::GetMeleeTransform(const std::vector<engine::Ref<engine::Transform>>& transforms,
                                     const engine::Vector3& position,
                                     const engine::Transform* ignoreTransform, float minDistanceForBreak) {
    float best = std::numeric_limits<float>::max();
    int result = -1;
    for (size_t i = 0; i < transforms.size(); ++i) {
        const engine::Transform* candidate = transforms[i].get();
        // Skipped entries still count in the index, so the result can be used directly on the list
        // that was passed in.
        if (candidate == nullptr || candidate == ignoreTransform) continue;
        const float d = glm::distance(candidate->localPosition(), position);
        // With distances 5, 3, 1 and a break distance of 4, index 1 is returned: 3 is close
        // enough, and the nearer third entry is not looked at. With a break distance of 0 the
        // whole list is scanned and index 2 wins.
        if (d < best) {
            result = static_cast<int>(i);
            if (d < minDistanceForBreak) return result;
            best = d;
        }
    }
    return result;
}

engine::Vector3 GameExtension::GetVelocityForThrow(const engine::Vector3& start,
                                                   const engine::Vector3& target, float gravityY, float h) {
    // With gravity -10 and h = 5, vy is 10 and the rise takes 1 second. A target at the start's
    // height adds 1 second of fall, so a distance of 6 along x needs a speed of 3.
    const float vy = std::sqrt(-2.0f * gravityY * h);
    const float tUp = std::sqrt(-2.0f * h / gravityY);
    // The absolute value keeps the fall defined when the target lies above the peak.
    const float tDown = std::sqrt(std::fabs(2.0f * (target.y - start.y - h) / gravityY));
    const float t = tUp + tDown;
    return {(target.x - start.x) / t, vy, (target.z - start.z) / t};
}

engine::Quaternion GameExtension::GetRotationIgnoreY(const engine::Vector3& dir) {
    const engine::Vector3 flat(dir.x, 0, dir.z);
    // Normalizing a vector of almost no length would give unusable numbers, so anything shorter
    // than about 1e-6 counts as having no direction.
    if (glm::dot(flat, flat) < 1e-12f) return engine::math::Identity();
    return engine::math::LookRotation(glm::normalize(flat), engine::math::kUp);
}

engine::Vector3 GameExtension::GetRandomDirectionOfForward(const engine::Quaternion& forward,
                                                           const engine::Vector2& eulerOffset) {
    const engine::Quaternion offset = engine::math::Euler(engine::Vector3(eulerOffset.x, eulerOffset.y, 0));
    // The offset stands on the right, so it acts first and its angles are measured from the axes
    // of `forward`, not from the world's.
    return (forward * offset) * engine::math::kForward;
}

void GameExtension::AddRandomForce(CharacterRagdoll& ragdoll, float maxForceTorque) {
    float r = engine::Random::Range(0.3f, maxForceTorque);
    if (engine::Random::Value() < 0.5f) r = -r;
    const engine::Vector3 spin(0, r, 0);
    auto add = [&](size_t index, const engine::Vector3& dv) {
        if (index >= ragdoll.rbBones.size()) return;
        if (engine::Rigidbody* rb = ragdoll.rbBones[index].get()) rb->SetVelocity(rb->velocity() + dv);
    };
    // Opposite signs cancel over the four bones: with r = 2, two of them gain 2 along y and two
    // lose 2.
    add(2, spin);
    add(7, spin);
    add(4, -spin);
    add(9, -spin);
}

}  // namespace Client
