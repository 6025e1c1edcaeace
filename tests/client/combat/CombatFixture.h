// Shared set-up of the combat tests: the character fixture plus a baked floor to walk on, a door,
// and unit templates whose root carries the animator (with the game's parameters), the navigation
// agent and a body collider. Systems are built here so a test keeps a pointer to drive them.
#pragma once

#include <memory>
#include <utility>

#include "client/components/AiComponents.h"
#include "client/components/CharacterAiComponents.h"
#include "client/components/DamageComponents.h"
#include "client/config/Idents.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ecs/Ecs.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/SceneManager.h"
#include "tests/client/characters/CharactersFixture.h"

namespace gstest {

class CombatFixture : public CharactersFixture {
protected:
    engine::ecs::Systems systems{world};

    // A 60 x 60 floor at y = 0, baked, so units placed on it stand on the navigation mesh.
    void BakeFloor() {
        engine::GameObject* ground = engine::GameObject::Create("Ground");
        ground->SetLayer(Client::Idents::Layers::GroundId);
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({60, 1, 60});
        engine::nav::NavModule::Instance().BakeScene(engine::SceneManager::ActiveScene());
    }

    static std::shared_ptr<engine::Template> UnitTemplate(
        const std::function<void(Client::CharacterView&)>& edit = {}) {
        return ViewTemplate([&](Client::CharacterView& v) {
            engine::GameObject& go = v.gameObject();
            v.animator = go.AddComponent<engine::Animator>();
            v.animator->SetController(
                engine::Assets::Load<engine::AnimatorController>("anim/Bard.controller.json"));
            v.navAgent = go.AddComponent<engine::NavMeshAgent>();
            go.AddComponent<engine::BoxCollider>();
            v.unitAttackType = Client::UnitAttackType::Melee;
            if (edit) edit(v);
        });
    }

    // The door: an object with an entity carrying Health, registered as the door target.
    int MakeDoor(engine::Vector3 position, int health = 100) {
        engine::GameObject* door = engine::GameObject::Create("Door");
        door->transform().SetPosition(position);
        const int e = world.NewEntity();
        Client::GameExtension::Init(world.Get<Client::Health>(e), health, health);
        game.doorTarget = Client::CharacterTarget{world.Pack(e), &door->transform()};
        return e;
    }

    template <class S>
    S& AddSystem() {
        auto made = std::make_unique<S>();
        S& raw = *made;
        systems.Add(std::move(made));
        return raw;
    }
    void InitSystems() { systems.Inject(game).Inject(config).Init(); }

    Client::CharacterView& View(int e) { return *world.Get<Client::Character>(e).view; }
    bool Bool(int e, int id) { return View(e).animator->GetBool(id); }
    // What the death step does: leave the team list, destroy the entity.
    void Kill(int e) {
        auto& list = *game.GetCharacterTransforms(world.Get<Client::Character>(e).teamId);
        std::erase(list, engine::Ref<engine::Transform>(&View(e).transform()));
        world.DestroyEntity(e);
    }
};

}  // namespace gstest
