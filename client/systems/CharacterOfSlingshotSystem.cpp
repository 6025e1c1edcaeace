/*
 * Steps each launched body through three sub-states: 0 is flight, 1 waits for uninterrupted rest,
 * and 2 is standing up, which ends with a fighter or a lost unit. Two clocks run side by side:
 * stateTime times the flight and the stand-up, while lifetime covers the whole stay and can end it
 * in any sub-state. Every way out passes through End, which returns the pooled objects and
 * destroys the entity.
 */
#include "client/systems/CharacterOfSlingshotSystem.h"

#include "client/config/Idents.h"
#include "client/systems/GameExtension.h"
#include "client/view/CharacterView.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/Navigation.h"

namespace Client {

void CharacterOfSlingshotSystem::Run() {
    Tick(engine::Time::DeltaTime());
}

// Copes with a missing trail or body, so it can be called at any stage. The record goes with the
// entity, so callers must not use unit afterwards.
void CharacterOfSlingshotSystem::End(int entity, CharacterOfSlingshot& unit) {
    if (engine::GameObject* trail = unit.trail.get()) _trailService->Destroy(*trail);
    unit.trail.reset();
    if (CharacterRagdollWrapper* body = unit.characterRagdoll.get())
        _poolService->ragdollPool.Destroy(body->gameObject());
    _world->DestroyEntity(entity);
}

void CharacterOfSlingshotSystem::Tick(float deltaTime) {
    for (auto e : *_filter) {
        CharacterOfSlingshot& unit = _filter->Get1(e);
        CharacterRagdollWrapper* body = unit.characterRagdoll.get();
        if (body == nullptr) {  // destroyed under us (scene teardown); nothing left to convert
            End(e, unit);
            continue;
        }
        engine::Rigidbody* watched = body->checkVelocityBody.get();
        // Runs once per unit, on its first step with a body. The trail follows the watched bone,
        // or the body's root if there is none; without a trail template the unit flies without one
        // and this is not tried again.
        if (unit.needInit) {
            const engine::Template* trail =
                _sceneData != nullptr ? _sceneData->projectileTrailPrefab.get() : nullptr;
            if (trail != nullptr) {
                engine::Transform* at = watched != nullptr ? &watched->transform() : &body->transform();
                unit.trail = _trailService->Instantiate(*trail, at, engine::Vector3(0.0f));
            }
            unit.needInit = false;
        }
        unit.stateTime += deltaTime;
        unit.lifetime += deltaTime;
        // Checked before the sub-state, so it also cuts off a stand-up: a body that starts to rise
        // at 9 s would need until 10.5 s and is removed once past 10 s.
        if (unit.lifetime > kMaxLifetime) {
            engine::Log::Info(
                "CharacterOfSlingshotSystem: a launched unit did not come to rest in time; it is lost");
            End(e, unit);
            continue;
        }
        switch (unit.subState) {
            case 0:
                // stateTime is not reset here because sub-state 1 does not read it.
                if (unit.stateTime > kFlightDuration) unit.subState = 1;
                break;
            case 1: {
                // Without a watched body the speed counts as 0, so the unit still gets through the
                // wait instead of hanging until its lifetime ends.
                const float speed = watched != nullptr ? glm::length(watched->velocity()) : 0.0f;
                // A single faster frame drops the whole count: 0.9 s of rest followed by one frame
                // at 0.2 m/s starts again from 0.
                unit.timer = speed < kRestSpeed ? unit.timer + deltaTime : 0.0f;
                // Lying still, it waits out the lie-down time asleep (a hit wakes it and restarts it).
                if (speed < kRestSpeed && watched != nullptr && !watched->IsSleeping())
                    body->SleepIfStill(kLimbRestSpeed);
                if (unit.timer > _config->characters.ragdollLieDownDuration) {
                    body->SetStateStandUp();
                    // Without this reset the time already spent flying and lying would count
                    // towards the stand-up, and the fighter would appear too early.
                    unit.stateTime = 0;
                    unit.subState = 2;
                }
                break;
            }
            default:
                if (unit.stateTime > kStandUpDuration) {
                    // Read before End hands the body back to its pool. The navigation mesh is only
                    // asked whether ground is near; the fighter is placed at the body's own
                    // position, not at the nearest walkable point.
                    const engine::Vector3 position = body->transform().position();
                    const engine::Quaternion rotation = body->transform().rotation();
                    const engine::Template* prefab = unit.prefab.get();
                    if (prefab == nullptr)
                        engine::Log::Error(
                            "CharacterOfSlingshotSystem: the launched unit has no character "
                            "template; no fighter is made");
                    else if (engine::Navigation::SamplePosition(position, kNavMeshDistance))
                        SpawnCharacter(*prefab, position, rotation);
                    else
                        engine::Log::Info(
                            "CharacterOfSlingshotSystem: a launched unit came to rest off the walkable "
                            "ground; "
                            "it is lost");
                    End(e, unit);
                }
                break;
        }
    }
}

// Upgrades are added to the template's values and stored in the entity's own records, leaving the
// view's base numbers as they are. With a base health of 100 and an upgrade of 20, both health
// values are set to 120.
void CharacterOfSlingshotSystem::SpawnCharacter(const engine::Template& prefab,
                                                const engine::Vector3& position,
                                                const engine::Quaternion& rotation) {
    const int entity = GameExtension::CreateCharacter(*_world, *_gameService, *_config, prefab, position,
                                                      rotation, Idents::Team::PlayerId);
    if (entity < 0) return;  // CreateCharacter has said why
    Character& character = _world->Get<Character>(entity);
    CharacterView& view = *character.view;
    // Same rule as the loaded body: an unset material leaves the template's own.
    if (_config->playerTeamMaterial) view.SetBodyMaterial(_config->playerTeamMaterial);
    const int health = view.health + _upgradeSaves->GetHpAdd(_config->upgrade);
    GameExtension::Init(_world->Get<Health>(entity), health, health);
    character.damage = view.damage + _upgradeSaves->GetDamageAdd(_config->upgrade);
}

}  // namespace Client
