// Shared set-up of the character tests: an engine with physics and animation running headless,
// one world with a GameService, the game's layer config, and small templates built in code.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/GameInstall.h"
#include "client/components/CharacterComponents.h"
#include "client/config/Config.h"
#include "client/services/GameService.h"
#include "client/systems/GameExtension.h"
#include "client/view/CharacterView.h"
#include "engine/anim/AnimationModule.h"
#include "engine/app/TestHarness.h"
#include "engine/ecs/World.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"

namespace gstest {

class CharactersFixture : public ::testing::Test {
protected:
    static bool RegisterModules() {
        Client::InstallGame();
        return true;
    }
    bool modules = RegisterModules();
    engine::TestHarness harness;
    engine::ecs::World world;
    Client::GameService game;
    Client::Config config = [] {
        Client::Config c;
        c.selfLayer = {10, 11};
        return c;
    }();

    // A bare character template: a CharacterView root and nothing else.
    static std::shared_ptr<engine::Template> ViewTemplate(
        const std::function<void(Client::CharacterView&)>& edit = {}) {
        engine::GameObject* original = engine::GameObject::Create("Unit");
        Client::CharacterView* view = original->AddComponent<Client::CharacterView>();
        if (edit) edit(*view);
        auto made = engine::Template::FromObject(*original);
        engine::DestroyImmediate(original);
        return made;
    }
    static std::shared_ptr<const engine::Template> Load(const char* path) {
        return engine::Assets::Load<engine::Template>(path);
    }

    int Create(const engine::Template& t, engine::Vector3 position, int team) {
        return Client::GameExtension::CreateCharacter(world, game, config, t, position,
                                                      engine::math::Identity(), team);
    }
};

}  // namespace gstest
