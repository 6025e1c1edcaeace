/*
 * Builds a small ECS pipeline, gives the advert SDK a limited time to get ready and then asks for
 * the current level through a command entity. Start must inject the configs and saves before Init,
 * and the coroutine starts only once Init has succeeded. Update keeps the pipeline running
 * throughout.
 */
#include "client/view/AppInitStartup.h"

#include <exception>

#include "client/components/LevelComponents.h"
#include "client/services/SaveService.h"
#include "client/systems/LevelGroupLoadSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/Reflection.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "shared/Service.h"

namespace Client {

GS_REGISTER_COMPONENT(AppInitStartup);

void AppInitStartup::Start() {
    if (!config || !config->levelGroupConfig) {
        engine::Log::Error(
            "AppInitStartup: config (with its levelGroupConfig) is not set; no level is loaded", name());
        return;
    }
    _pipeline.Create();
    engine::ecs::Systems& systems = *_pipeline.systems;
    systems.Add<LevelGroupLoadSystem>();
    systems.Inject(const_cast<LevelConfig&>(config->level));
    systems.Inject(const_cast<LevelGroupConfig&>(*config->levelGroupConfig));
    // The save service is optional here; without it the pipeline is still built, with only the
    // level configs injected.
    if (SaveService* save = Vortell::Service<SaveService>::Get(false)) {
        systems.Inject(*save);
        systems.Inject(*save->levelSaves);
    }
    try {
        systems.Init();
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("AppInitStartup: the start-up pipeline cannot start: ") + error.what(),
                           name());
        // A failed Init drops the whole pipeline and returns before the coroutine starts, so no
        // level is requested.
        _pipeline.Destroy();
        return;
    }
    StartCoroutine(LevelLoadProcess());
}

void AppInitStartup::Update() {
    _pipeline.Run();
}

void AppInitStartup::OnDestroy() {
    _pipeline.Destroy();
}

engine::Coroutine AppInitStartup::LevelLoadProcess() {
    int waits = 0;
    co_await engine::WaitForSecondsRealtime{1.0f};
    while (!engine::sdk::AdsMediationSdk::Instance().IsInitialized()) {
        ++waits;
        // The first wait happens before the loop and is not counted, so the limit of 7 is reached
        // after 7 seconds in all. The level is then requested even though the SDK is not ready.
        if (waits >= kMaxWaits) break;
        co_await engine::WaitForSecondsRealtime{1.0f};
    }
    if (engine::ecs::World* w = _pipeline.world.get()) w->Get<LevelLoadCurrentCmd>(w->NewEntity());
}

}  // namespace Client
