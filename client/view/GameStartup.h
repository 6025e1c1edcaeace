// GameStartup: the behaviour of every level scene. In the scene's first frame it builds one world
// and the level pipeline, injects the services and configuration, and then runs the pipeline once
// per frame; when the scene goes away it destroys pipeline and world. It also saves the state when
// the application loses focus or quits.
//
// The pool and trail services are process-wide: the first level scene creates them and every
// later level reuses the same two objects.
#pragma once

#include <memory>

#include "client/config/Config.h"
#include "client/config/SceneData.h"
#include "client/services/GameService.h"
#include "client/services/PoolService.h"
#include "client/services/TrailService.h"
#include "client/view/CanvasView.h"
#include "client/view/PipelineHost.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace Client {

class GameStartup final : public engine::Behaviour {
public:
    engine::Ref<SceneData> sceneData;
    engine::AssetRef<Config> config;
    engine::Ref<CanvasView> canvasView;         // the screens' root
    engine::Ref<engine::GameObject> uiEmitter;  // the object carrying the canvas's UI event emitter

    template <class V>
    void Reflect(V& v) {
        v("sceneData", sceneData);
        v("config", config);
        v("canvasView", canvasView);
        v("uiEmitter", uiEmitter);
    }

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;

    // Hands every pooled instance still out (trails first, as they hang under projectiles and
    // bodies) back to its pool. Runs when a scene is about to unload; returns how many.
    static int RecallPooledObjects();
    // Registers the "pool-recall" engine module, which calls RecallPooledObjects before each
    // scene unloads (part of InstallGame).
    static void InstallPoolRecall();

    static PoolService* poolService() { return _poolService.get(); }
    static TrailService* trailService() { return _trailService.get(); }
    engine::ecs::World* world() const { return _pipeline.world.get(); }
    engine::ecs::Systems* systems() const { return _pipeline.systems.get(); }
    GameService* gameService() const { return _gameService.get(); }

private:
    void Save(const char* hook);

    PipelineHost _pipeline;
    std::unique_ptr<GameService> _gameService;
    static inline std::unique_ptr<PoolService> _poolService;
    static inline std::unique_ptr<TrailService> _trailService;
};

}  // namespace Client
