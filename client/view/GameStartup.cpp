#include "client/view/GameStartup.h"

#include <exception>

#include "client/services/AdsService.h"
#include "client/services/SaveService.h"
#include "client/systems/CoinCollectSystem.h"
#include "client/systems/LevelPipeline.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/ecs/ui/InjectUi.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/sdk/JsonLinesAnalyticsReporter.h"
#include "shared/SaveUtility.h"
#include "shared/Service.h"

namespace Client {

GS_REGISTER_COMPONENT(GameStartup);

namespace {
// Configuration assets are shared and read-only in play; systems hold them through plain pointers.
template <class T>
T& Writable(const engine::AssetRef<T>& ref) {
    return const_cast<T&>(*ref);
}

// Before a scene's objects go, what its level took from the process-wide pools goes back to them;
// otherwise reused instances (which live in the persistent scene) would stay loaded, flying or
// stuck in the next level, and copies made in the level would be lost with it.
class PoolRecallModule final : public engine::EngineModule {
public:
    static constexpr std::string_view kName = "pool-recall";
    std::string_view Name() const override { return kName; }
    void OnSceneUnloading(engine::Scene& /*scene*/) override { GameStartup::RecallPooledObjects(); }
};
}  // namespace

int GameStartup::RecallPooledObjects() {
    int recalled = 0;
    if (_trailService) recalled += _trailService->RecallAll();
    if (_poolService) {
        recalled += _poolService->projectile.RecallAll();
        recalled += _poolService->ragdollPool.RecallAll();
        recalled += _poolService->fx.RecallAll();
    }
    return recalled;
}

void GameStartup::InstallPoolRecall() {
    engine::EngineModules::Register(std::make_unique<PoolRecallModule>());
}

void GameStartup::Start() {
    if (!_poolService) _poolService = std::make_unique<PoolService>();
    if (!_trailService) _trailService = std::make_unique<TrailService>();
    if (!config) {
        engine::Log::Error("GameStartup: config is not set; the level pipeline is not built", name());
        return;
    }
    if (!sceneData) engine::Log::Warning("GameStartup: sceneData is not set", name());

    _pipeline.Create();
    engine::ecs::Systems& systems = *_pipeline.systems;
    AddLevelSystems(systems);

    // The order matters: a field takes the first registered object assignable to its type.
    systems.Inject(engine::sdk::AnalyticsReporter());
    systems.Inject(*_poolService);
    systems.Inject(*_trailService);
    SaveService* save = Vortell::Service<SaveService>::Get(false);
    if (save != nullptr) {
        systems.Inject(*save);
        systems.Inject(*save->moneyService);
        systems.Inject(*save->upgradeSaves);
        systems.Inject(*save->levelSaves);
        systems.Inject(*save->playerSaves);
        systems.Inject(*save->netServiceSaves);
    }
    if (AdsService* ads = Vortell::Service<AdsService>::Get(false)) systems.Inject(*ads);
    if (CanvasView* canvas = canvasView.get())
        systems.Inject(*canvas);
    else
        engine::Log::Warning("GameStartup: canvasView is not set", name());
    if (engine::GameObject* emitterObject = uiEmitter.get()) {
        if (auto* emitter = emitterObject->GetComponent<engine::ecs::UiEmitter>())
            engine::ecs::InjectUi(systems, *emitter);
        else
            engine::Log::Error("GameStartup: uiEmitter has no UI event emitter", name());
    }
    _gameService = std::make_unique<GameService>();
    systems.Inject(*_gameService);
    Config& cfg = Writable(config);
    systems.Inject(cfg);
    if (cfg.upgradePopupConfig) systems.Inject(Writable(cfg.upgradePopupConfig));
    systems.Inject(cfg.level);
    if (cfg.levelGroupConfig) systems.Inject(Writable(cfg.levelGroupConfig));
    if (cfg.wavePointSharedConfig) systems.Inject(Writable(cfg.wavePointSharedConfig));
    if (SceneData* data = sceneData.get()) systems.Inject(*data);

    try {
        systems.Init();
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("GameStartup: the level pipeline cannot start: ") + error.what(),
                           name());
        _pipeline.Destroy();
        _gameService.reset();
    }
}

void GameStartup::Update() {
    _pipeline.Run();
}

void GameStartup::OnDestroy() {
    _pipeline.Destroy();
    _gameService.reset();
}

void GameStartup::Save(const char* hook) {
    if (SaveService* save = Vortell::Service<SaveService>::Get(false)) {
        try {
            save->Save();
        } catch (const std::exception& error) {
            engine::Log::Error(
                std::string("GameStartup.") + hook + ": SaveService.Save failed: " + error.what(), name());
        }
    }
    engine::Log::Info(std::string("GameStartup.") + hook + ": SaveService.Save");
}

void GameStartup::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) Save("OnApplicationFocus(false)");
}

void GameStartup::OnApplicationQuit() {
    // The world ends with the quit: coins still flying are credited before the state is written.
    SaveService* save = Vortell::Service<SaveService>::Get(false);
    if (save != nullptr && save->moneyService && _pipeline.world)
        CoinCollectSystem::CreditInFlight(*_pipeline.world, *save->moneyService);
    Save("OnApplicationQuit");
    // The state at quit is not on disk: the run fails, so a launcher or script sees the loss.
    if (save != nullptr) {
        const auto status = Vortell::SaveUtility::StatusOf(SaveService::kFileName);
        if (status.lastFailed)
            engine::App::ReportFailure(
                1, "the progress of this run could not be saved (" + std::to_string(status.failures) +
                       " of " + std::to_string(status.writes) + " saves failed): " + status.lastError);
    }
}

}  // namespace Client
