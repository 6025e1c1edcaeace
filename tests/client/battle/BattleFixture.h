// Shared set-up of the battle tests: the character fixture's world and templates, plus the wave and
// death rows of the level pipeline (AddLevelRows: its order, with the removal steps between them),
// fed frame by frame with a chosen frame time.
#pragma once

#include <memory>

#include "client/components/BattleEvents.h"
#include "client/components/DamageComponents.h"
#include "client/components/DeathComponents.h"
#include "client/components/WaveComponents.h"
#include "client/config/SceneData.h"
#include "client/config/WavePointSharedConfig.h"
#include "client/services/PoolService.h"
#include "client/services/UpgradeSaves.h"
#include "client/systems/LevelPipeline.h"
#include "client/view/EnemyWavePoint.h"
#include "engine/core/Time.h"
#include "engine/ecs/Ecs.h"
#include "tests/client/characters/CharactersFixture.h"

namespace gstest {

class BattleFixture : public CharactersFixture {
protected:
    Client::UpgradeSaves upgrades;
    Client::WavePointSharedConfig shared;
    Client::PoolService pools;
    Client::SceneData* sceneData = engine::GameObject::Create("Level")->AddComponent<Client::SceneData>();
    std::unique_ptr<engine::ecs::Systems> systems;

    void BuildPipeline() {
        systems = std::make_unique<engine::ecs::Systems>(world);
        // Waves and deaths (rows 17-19 and 25-27) without the fighting between them.
        Client::AddLevelRows(*systems,
                             [](int row) { return (row >= 17 && row <= 19) || (row >= 25 && row <= 27); });
        // The damage step raises HealthZeroEvent between its removal and the rows above; the tests
        // post it before a frame, so it goes at the end of the frame here.
        systems->OneFrame<Client::HealthZeroEvent>()
            .Inject(game)
            .Inject(config)
            .Inject(upgrades)
            .Inject(shared)
            .Inject(*sceneData)
            .Inject(pools);
        systems->Init();
    }

    void Frame(float dt) {
        if (!systems) BuildPipeline();
        engine::Time::BeginFrame(dt);
        systems->Run();
        engine::Time::EndFrame();
    }

    template <class T>
    int CountOf() {
        return world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<T>>>().Count();
    }
    template <class T>
    void Post() {
        world.Get<T>(world.NewEntity());
    }

    // A wave point object with `waves` (delay, template, count) and its WavePoint entity.
    Client::EnemyWavePoint& AddPoint(std::vector<Client::EnemyWavePoint::Item> waves, int levelRound = 0,
                                     engine::Vector3 position = {},
                                     engine::Quaternion rotation = engine::math::Identity()) {
        engine::GameObject* object = engine::GameObject::Create("WavePoint");
        object->transform().SetPositionAndRotation(position, rotation);
        Client::EnemyWavePoint* point = object->AddComponent<Client::EnemyWavePoint>();
        point->list = std::move(waves);
        world.Get<Client::WavePoint>(world.NewEntity()).Init(levelRound, point);
        return *point;
    }
    static Client::EnemyWavePoint::Item Wave(float delay, const std::shared_ptr<engine::Template>& prefab,
                                             int count, bool ignoreOverrideCount = false) {
        Client::EnemyWavePoint::Item item;
        item.delay = delay;
        item.prefab = engine::AssetRef<engine::Template>("test", prefab);
        item.count = count;
        item.ignoreOverrideCount = ignoreOverrideCount;
        return item;
    }
};

}  // namespace gstest
