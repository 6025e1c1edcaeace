// AppInitStartup: the first scene's start-up. It runs a one-system pipeline (LevelGroupLoadSystem),
// waits in one-second real-time steps (at most seven) for the advert SDK to finish initialising,
// then posts LevelLoadCurrentCmd so the current level's scene is requested and the state saved.
#pragma once

#include "client/config/Config.h"
#include "client/view/PipelineHost.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Coroutine.h"

namespace Client {

class AppInitStartup final : public engine::Behaviour {
public:
    static constexpr int kMaxWaits = 7;

    engine::AssetRef<Config> config;
    template <class V>
    void Reflect(V& v) {
        v("config", config);
    }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    engine::ecs::World* world() const { return _pipeline.world.get(); }

private:
    engine::Coroutine LevelLoadProcess();

    PipelineHost _pipeline;
};

}  // namespace Client
