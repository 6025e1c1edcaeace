/*
 * Turns an accepted release into flying items. Run picks a shooter by queueType; the shooter walks
 * its loaded list, asks GetThrowDirection for a direction by list index and scales it by the
 * view's throwForce. Units and stones are set moving through their own bodies, while arrows become
 * records. The shooters read the transform list, so Run clears it only after they return.
 */
#include "client/systems/SlingshotShotSystem.h"

#include "client/components/ProjectileComponents.h"
#include "client/config/Idents.h"
#include "client/services/GameSound.h"
#include "client/systems/GameExtension.h"
#include "client/view/ProjectileStoneView.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"

namespace Client {

engine::Vector3 SlingshotShotSystem::GetThrowDirection(const SlingshotView& view, int index, float scatter) {
    if (index == 0) return view.transform().forward();
    // One point of the unit disc gives both angles, so they are bounded together: with scatter 10
    // the point (0.6, 0.8) gives 6 and 8, a combined tilt of 10.
    const engine::Vector2 r = engine::Random::InsideUnitCircle();
    return GameExtension::GetRandomDirectionOfForward(view.transform().rotation(),
                                                      engine::Vector2(r.x * scatter, r.y * scatter));
}

void SlingshotShotSystem::Run() {
    for (auto e : *_filter) {
        Slingshot& slingshot = _filter->Get1(e);
        if (slingshot.view.get() != nullptr) {
            switch (slingshot.queueType) {
                case PlayerLockItemConfig::Type::Unit:
                    ShootUnits(slingshot);
                    break;
                case PlayerLockItemConfig::Type::Stone:
                    ShootStones(slingshot);
                    break;
                case PlayerLockItemConfig::Type::Arrow:
                    ShootArrows(slingshot);
                    break;
            }
        } else {
            engine::Log::Error(
                "SlingshotShotSystem: the slingshot has no view; the loaded items are dropped");
        }
        // The pouch update moves everything in this list to the rubber point, so a launched stone
        // left here could be pulled back. It is emptied without a view too.
        slingshot.projectlineTransforms.clear();
        GameSound::Play(Sfx::SlingRelease);
        _world->Get<SlingshotShotEvent>(e);
    }
}

void SlingshotShotSystem::ShootUnits(Slingshot& slingshot) {
    const SlingshotView& view = *slingshot.view;
    for (size_t i = 0; i < slingshot.characters.size(); ++i) {
        CharacterRagdollWrapper* body = slingshot.characters[i].get();
        // The index counts skipped entries as well: if entry 0 is gone, entry 1 is still
        // scattered.
        if (body == nullptr) continue;
        const float pitch = engine::Random::Range(-kBodyPitch, kBodyPitch);
        const float yaw = engine::Random::Range(-kBodyYaw, kBodyYaw);
        engine::Transform& t = body->transform();
        // Multiplying on the right applies the turn in the body's own axes.
        t.SetRotation(t.rotation() * engine::math::Euler(engine::Vector3(pitch, yaw, 0)));
        body->SetStatePuppet();
        body->SetVelocity(GetThrowDirection(view, static_cast<int>(i), kScatter) * view.throwForce);
        _world->Get<CharacterOfSlingshot>(_world->NewEntity())
            .Init(body, slingshot.stretchedCharacterViewPrefab);
    }
    // Each thrown body has been handed to its own CharacterOfSlingshot entity, so the slingshot
    // lets go of it.
    slingshot.characters.clear();
    slingshot.characterRagdoll.reset();
}

void SlingshotShotSystem::ShootStones(Slingshot& slingshot) {
    const SlingshotView& view = *slingshot.view;
    for (size_t i = 0; i < slingshot.projectlineTransforms.size(); ++i) {
        engine::Transform* t = slingshot.projectlineTransforms[i].get();
        ProjectileStoneView* stone = t != nullptr ? t->GetComponent<ProjectileStoneView>() : nullptr;
        if (stone == nullptr) continue;
        if (engine::Rigidbody* body = stone->rigidbody.get()) {
            body->SetIsKinematic(false);  // loading held it still
            body->SetVelocity(GetThrowDirection(view, static_cast<int>(i), kScatter) * view.throwForce);
            body->SetAngularVelocity(engine::Random::InsideUnitSphere() * kStoneSpin);
        }
        // Made outside the rigidbody check, so a stone without a body still gets its record.
        ProjectileStone& record = _world->Get<ProjectileStone>(_world->NewEntity());
        record.view = stone;
        record.damage = view.stoneConfig.damage;
    }
}

void SlingshotShotSystem::ShootArrows(Slingshot& slingshot) {
    const SlingshotView& view = *slingshot.view;
    for (size_t i = 0; i < slingshot.projectlineTransforms.size(); ++i) {
        engine::Transform* t = slingshot.projectlineTransforms[i].get();
        if (t == nullptr) continue;
        const engine::Vector3 direction = GetThrowDirection(view, static_cast<int>(i), view.arrowScatter);
        // The start position is read before the object is returned below, as the transform stops
        // being this arrow's then.
        _world->Get<Arrow>(_world->NewEntity())
            .Init(t->position(), direction * view.throwForce, Idents::Team::PlayerId, view.arrowConfig);
        _poolService->projectile.Destroy(t->gameObject());
    }
}

}  // namespace Client
