// Shared set-up of the projectile tests: the combat fixture (engine with physics, a world, teams,
// layers 10/11 for the two teams) plus the pools, the trail service, upgrades, a scene-data object
// with its effects, and small arrow, stone, trail and body templates built in code.
#pragma once

#include <memory>

#include "client/components/DamageComponents.h"
#include "client/components/ProjectileComponents.h"
#include "client/config/SceneData.h"
#include "client/services/PoolService.h"
#include "client/services/TrailService.h"
#include "client/services/TrailView.h"
#include "client/services/UpgradeSaves.h"
#include "client/view/CharacterRagdollWrapper.h"
#include "client/view/ProjectileStoneView.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/TrailRenderer.h"
#include "tests/client/combat/CombatFixture.h"

namespace gstest {

class ProjectilesFixture : public CombatFixture {
protected:
    static constexpr int kEnemyLayer = 11;  // config.selfLayer[1]
    static constexpr int kPlayerLayer = 10;

    Client::PoolService pools;
    Client::TrailService trails;
    Client::UpgradeSaves upgrades;
    Client::SceneData* sceneData = engine::GameObject::Create("Level")->AddComponent<Client::SceneData>();
    engine::GameObject* arrowHitFx = engine::GameObject::Create("ArrowHitFx");
    engine::GameObject* stoneFx = engine::GameObject::Create("StoneFx");
    std::shared_ptr<engine::Template> arrowTemplate = Build("Arrow", {});
    std::shared_ptr<engine::Template> trailTemplate = Build("Trail", [](engine::GameObject& g) {
        g.AddComponent<engine::TrailRenderer>();
        g.AddComponent<Client::TrailView>();
    });
    std::shared_ptr<engine::Template> stoneTemplate = Build("Stone", [](engine::GameObject& g) {
        auto* view = g.AddComponent<Client::ProjectileStoneView>();
        view->rigidbody = g.AddComponent<engine::Rigidbody>();
        g.AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    });
    // A ragdoll body without bone kinds: its root carries the watched rigid body (no gravity, so
    // its speed is whatever a test sets).
    std::shared_ptr<engine::Template> bodyTemplate = Build("Body", [](engine::GameObject& g) {
        auto* wrapper = g.AddComponent<Client::CharacterRagdollWrapper>();
        wrapper->checkVelocityBody = g.AddComponent<engine::Rigidbody>();
        wrapper->checkVelocityBody->SetUseGravity(false);
    });

    ProjectilesFixture() {
        config.enemyMask = {(1 << Client::Idents::Layers::GroundId) | (1 << kEnemyLayer),
                            (1 << Client::Idents::Layers::GroundId) | (1 << kPlayerLayer)};
        config.stoneMask = 1 << kEnemyLayer;
        sceneData->arrowHitFx = arrowHitFx;
        sceneData->stoneFx = stoneFx;
        sceneData->projectileTrailPrefab = engine::AssetRef<engine::Template>("trail", trailTemplate);
    }

    static std::shared_ptr<engine::Template> Build(const char* name,
                                                   const std::function<void(engine::GameObject&)>& edit) {
        engine::GameObject* original = engine::GameObject::Create(name);
        if (edit) edit(*original);
        auto made = engine::Template::FromObject(*original);
        engine::DestroyImmediate(original);
        return made;
    }
    static Client::CharacterProjectileConfig ArrowConfig(const std::shared_ptr<engine::Template>& prefab,
                                                         int damage = 10) {
        Client::CharacterProjectileConfig c;
        c.damage = damage;
        c.prefab = engine::AssetRef<engine::Template>("arrow", prefab);
        return c;
    }
    void InitAll() {
        systems.Inject(game)
            .Inject(config)
            .Inject(pools)
            .Inject(trails)
            .Inject(upgrades)
            .Inject(*sceneData)
            .Init();
    }
    // An idle pool instance sits, inactive, under its container.
    static bool Pooled(const engine::GameObject& g) {
        return !g.activeInHierarchy() && g.transform().parent();
    }
    // A unit of `team` with a 1 m box collider on its root, standing at `position`.
    int Target(engine::Vector3 position, int team = 1, int health = 100) {
        auto t = UnitTemplate([health](Client::CharacterView& v) { v.health = health; });
        return Create(*t, position, team);
    }
    int DamageOf(int e) { return world.Has<Client::Damage>(e) ? world.Get<Client::Damage>(e).amount : 0; }
};

}  // namespace gstest
