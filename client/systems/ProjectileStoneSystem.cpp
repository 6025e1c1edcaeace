/*
 * Carries each launched stone from its first frame to its removal. Run attaches the trail once,
 * then either hands a stone that has touched something to Explode or adds to its age until it
 * expires. Explode adds to the victims' Damage components and leaves health alone. Whichever way a
 * stone ends, the trail handle is read from the component before the entity that holds it is
 * destroyed.
 */
#include "client/systems/ProjectileStoneSystem.h"

#include "client/components/DamageComponents.h"
#include "client/services/GameSound.h"
#include "client/view/CharacterView.h"
#include "client/view/HitFeedback.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"

namespace Client {

void ProjectileStoneSystem::Run() {
    for (auto e : *_filter) {
        ProjectileStone& stone = _filter->Get1(e);
        ProjectileStoneView* view = stone.view.get();
        if (view == nullptr) {  // its object went with the scene or was destroyed by someone else
            if (engine::GameObject* trail = stone.trail.get()) _trailService->Destroy(*trail);
            _world->DestroyEntity(e);
            continue;
        }
        // The flag is cleared even when there is no trail prefab, so a scene without one simply
        // flies stones with no trail.
        if (stone.needInit) {
            if (const engine::Template* trail =
                    _sceneData != nullptr ? _sceneData->projectileTrailPrefab.get() : nullptr)
                stone.trail = _trailService->Instantiate(*trail, &view->transform(), engine::Vector3(0.0f));
            stone.needInit = false;
        }
        // Tested before the lifetime, so a stone that touches something on its last frame still
        // explodes. Explode destroys the entity, so the loop must move on without using the stone
        // reference again.
        if (view->isCollision) {
            Explode(e, stone, *view);
            continue;
        }
        stone.lifetime += engine::Time::DeltaTime();
        if (stone.lifetime > kLifetime) {
            _poolService->projectile.Destroy(view->gameObject());
            if (engine::GameObject* trail = stone.trail.get()) _trailService->Destroy(*trail);
            _world->DestroyEntity(e);
        }
    }
}

void ProjectileStoneSystem::Explode(int entity, ProjectileStone& stone, ProjectileStoneView& view) {
    const engine::Vector3 centre = view.transform().position();
    GameSound::PlayAt(Sfx::StoneImpact, centre);
    HitFeedback::OnStoneBurst(centre);
    const int count =
        engine::Physics::OverlapSphereNonAlloc(centre, view.explodeRadius, _colliders.data(), kMaxColliders,
                                               static_cast<uint32_t>(_config->stoneMask));
    for (int i = 0; i < count; ++i) {
        const CharacterView* character = _colliders[i]->GetComponentInParent<CharacterView>();
        int victim = -1;
        if (character == nullptr || !character->ecsEntity.Unpack(*_world, victim)) {
            engine::Log::Warning(
                "ProjectileStoneSystem: a collider on the stone mask belongs to no living "
                "character; Config.stoneMask should hold character layers only",
                _colliders[i]->gameObject().name());
            continue;
        }
        // Damage accumulates instead of being overwritten: a stone of damage 10 that meets three
        // colliders of one unit adds 30, and a second stone in the same run adds to that sum.
        _world->Get<Damage>(victim).amount += stone.damage;
    }
    if (engine::GameObject* fx = _sceneData != nullptr ? _sceneData->stoneFx.get() : nullptr) {
        fx->transform().SetPosition(centre);
        if (auto* particles = fx->GetComponentInChildren<engine::ParticleSystem>(true)) particles->Play();
    }
    _poolService->projectile.Destroy(view.gameObject());
    if (engine::GameObject* trail = stone.trail.get()) _trailService->Destroy(*trail);
    _world->DestroyEntity(entity);
}

}  // namespace Client
