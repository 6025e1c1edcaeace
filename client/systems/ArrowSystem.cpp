/*
 * Flies arrows by its own arithmetic and finds hits with line casts. Tick creates the object of a
 * new arrow and moves all arrows every frame; at a slower period it ages them and casts along the
 * stretch flown since the last cast. The position in the Arrow record leads and the transform
 * follows it. A hit ends as Damage on the target's entity, while the object goes to the pool or to
 * ArrowRemoveSystem. Objects and trails are pooled, so each must be handed on before its arrow's
 * entity is destroyed.
 */
#include "client/systems/ArrowSystem.h"

#include <cmath>
#include <string>

#include "client/components/DamageComponents.h"
#include "client/config/Idents.h"
#include "client/services/GameSound.h"
#include "client/view/CharacterView.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"

namespace Client {

namespace {

// The hit effect is a single scene object that is moved to each impact, so with two hits in one
// pass it ends up at the second.
void PlayAt(engine::GameObject* fx, const engine::Vector3& position) {
    if (fx == nullptr) return;
    fx->transform().SetPosition(position);
    if (auto* particles = fx->GetComponentInChildren<engine::ParticleSystem>(true)) particles->Play();
}

}  // namespace

void ArrowSystem::Run() {
    Tick(engine::Time::DeltaTime());
}

void ArrowSystem::Tick(float deltaTime) {
    const engine::Vector3 gravity = engine::Physics::gravity();
    for (auto e : *_filter) {
        Arrow& arrow = _filter->Get1(e);
        // An arrow entity starts as plain data and gets its object on its first tick. The prefab
        // is checked before anything is taken from a pool, so a dropped arrow has nothing to give
        // back.
        if (!arrow.isInit) {
            const engine::Template* prefab = arrow.config.prefab.get();
            if (prefab == nullptr) {
                engine::Log::Error(
                    "ArrowSystem: the arrow's projectile config has no prefab; the arrow is dropped");
                _world->DestroyEntity(e);
                continue;
            }
            engine::GameObject* object = _poolService->projectile.Instantiate(*prefab);
            arrow.transform = &object->transform();
            arrow.transform->SetPositionAndRotation(arrow.position, engine::math::Identity());
            if (const engine::Template* trail = arrow.config.trailPrefab.get())
                arrow.trail =
                    _trailService->Instantiate(*trail, arrow.transform.get(), engine::Vector3(0.0f));
            // Starts the first cast at the launch point, so a target right in front of the shooter
            // is not skipped.
            arrow.castPrevPosition = arrow.position;
            arrow.isInit = true;
            GameSound::PlayAt(Sfx::ArrowWhoosh, arrow.position);
        }
        // Velocity is updated before position. With gravity of -10 and a frame of 0.02 s, a level
        // shot gains -0.2 m/s and drops 0.004 m in its first frame.
        if (arrow.useGravity) arrow.velocity += gravity * deltaTime;
        arrow.position += arrow.velocity * deltaTime;
        if (engine::Transform* t = arrow.transform.get()) {
            t->SetPosition(arrow.position);
            // An arrow that hardly moves has no direction to point along, so it keeps its last
            // rotation.
            if (glm::length(arrow.velocity) > 1e-6f)
                t->SetRotation(engine::math::LookRotation(arrow.velocity));
        }
    }
    _raycastTime += deltaTime;
    if (_raycastTime > kRaycastPeriod) {
        // Ageing comes first, so an arrow that has outlived its limit is removed without a last
        // cast.
        LifetimeRun(_raycastTime);
        RaycastRun();
        _raycastTime = std::fmod(_raycastTime, kRaycastPeriod);
    }
}

// The trail goes back first because it hangs under the arrow and would otherwise enter the
// projectile pool with it. Scale is reset for the next user of the object.
void ArrowSystem::Release(Arrow& arrow) {
    if (engine::GameObject* trail = arrow.trail.get()) _trailService->Destroy(*trail);
    arrow.trail.reset();
    if (engine::Transform* t = arrow.transform.get()) {
        t->SetLocalScale(engine::Vector3(1.0f));
        _poolService->projectile.Destroy(t->gameObject());
    }
}

void ArrowSystem::LifetimeRun(float window) {
    for (auto e : *_filter) {
        Arrow& arrow = _filter->Get1(e);
        arrow.lifetime += window;
        // Checked only in the slower passes, so an arrow may fly somewhat past the limit. This is
        // what ends shots that never hit anything.
        if (arrow.lifetime > kMaxLifetime) {
            Release(arrow);
            _world->DestroyEntity(e);
        }
    }
}

void ArrowSystem::RaycastRun() {
    for (auto e : *_filter) {
        Arrow& arrow = _filter->Get1(e);
        const int team = arrow.teamId;
        // The team id is used as an index into enemyMask, so it is checked before the cast reads
        // the mask.
        if (team < 0 || team >= static_cast<int>(_config->enemyMask.size())) {
            engine::Log::Error("ArrowSystem: Config.enemyMask has no mask for team " + std::to_string(team) +
                               "; the arrow is dropped");
            Release(arrow);
            _world->DestroyEntity(e);
            continue;
        }
        engine::RaycastHit hit;
        const bool isHit = engine::Physics::Linecast(arrow.castPrevPosition, arrow.position,
                                                     static_cast<uint32_t>(_config->enemyMask[team]), &hit);
        // Moved forward on a miss as well, so the next cast begins where this one ended and the
        // flight is covered without gaps.
        arrow.castPrevPosition = arrow.position;
        if (!isHit || hit.collider == nullptr) continue;

        engine::Transform* object = arrow.transform.get();
        const int layer = hit.collider->gameObject().layer();
        if (object != nullptr) {
            object->SetPosition(hit.point);
            object->SetLocalScale(object->localScale() * _config->arrowHitScale);
        }
        // Ground hits skip the target search but still get the effect, the sound and the clean-up
        // below.
        if (layer != Idents::Layers::GroundId) {
            // Stays -1 when neither lookup knows the collider; the arrow then ends its flight
            // without dealing damage.
            int target = -1;
            if (auto it = _gameService->colliders.find(hit.collider); it != _gameService->colliders.end()) {
                // Colliders registered with the game service are looked up first, and an arrow
                // that hits one is not attached to it. Only a character found through its view
                // takes the arrow as a child, so the arrow moves with the body.
                it->second.Unpack(*_world, target);
            } else if (CharacterView* view = hit.collider->GetComponentInParent<CharacterView>()) {
                view->ecsEntity.Unpack(*_world, target);
                if (object != nullptr) object->SetParent(&view->GetArrowParent(), true);
            }
            if (target >= 0) {
                Damage& damage = _world->Get<Damage>(target);
                // Added rather than assigned, so two arrows of 5 striking one target in the same
                // pass make 10. An arrow damage of -1 means that the projectile config's value
                // applies.
                damage.amount += arrow.damage != -1 ? arrow.damage : arrow.config.damage;
                damage.isArrow = true;
            }
        }
        if (object != nullptr) {
            if (arrow.config.needDestroyOnCollision) {
                object->SetLocalScale(engine::Vector3(1.0f));
                _poolService->projectile.Destroy(object->gameObject());
            } else {
                // The wait gets an entity of its own because the arrow's entity is destroyed at
                // the end of this pass.
                _world->Get<ArrowRemove>(_world->NewEntity()).Init(object, kStuckDelay);
            }
        }
        PlayAt(_sceneData != nullptr ? _sceneData->arrowHitFx.get() : nullptr, hit.point);
        GameSound::PlayAt(Sfx::ArrowThud, hit.point);
        // Release is not used here, since a stuck arrow's object has to stay in the scene and only
        // its trail goes back.
        if (engine::GameObject* trail = arrow.trail.get()) _trailService->Destroy(*trail);
        arrow.trail.reset();
        _world->DestroyEntity(e);
    }
}

}  // namespace Client
