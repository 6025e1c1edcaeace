// GameSystem: the level's flow from the lobby through the battle to a win or a fail, and the
// request for the next scene. Its state is one Game component; it talks to the rest of the game
// by posting commands and UI records on new entities, by showing and hiding the canvas screens,
// and through the advert service and the analytics reporter.
//
// Decisions:
// - A state change made in a run (SetState) takes effect at the next run, which runs the new
//   state's entry steps; the old state's exit steps run in the same run as the change.
// - The battle ends on the events of the previous frame; the fail checks come before the win
//   checks and every applicable one is applied, so a door falling as the last enemy dies wins.
// - The fail path waits for the interstitial without limit; the win path gives it kWinAdWait
//   seconds after the "next" click, so a stuck advert cannot hold the player on the win screen.
// - Coins are only requested here (flying icons credit the balance when they land); the
//   experience changes in memory and is saved with the next scene request.
#pragma once

#include <string_view>

#include "client/components/BattleEvents.h"
#include "client/components/GameComponents.h"
#include "client/config/Config.h"
#include "client/config/SceneData.h"
#include "client/services/AdsService.h"
#include "client/services/GameService.h"
#include "client/services/LevelSaves.h"
#include "client/services/PlayerSaves.h"
#include "client/view/CanvasView.h"
#include "engine/ecs/Ecs.h"
#include "engine/sdk/IAnalyticsReporter.h"

namespace Client {

class GameSystem final : public engine::ecs::IInitSystem, public engine::ecs::IRunSystem {
public:
    static constexpr std::string_view kLobbyStart = "lobby.start";
    static constexpr std::string_view kWinNext = "win.next";
    static constexpr std::string_view kFailRestart = "fail.restart";
    static constexpr float kWinAdWait = 3.0f;  // seconds after "win.next" before giving up on the advert
    static constexpr int kRewardMin = 20;      // coins of a win, inclusive
    static constexpr int kRewardMax = 30;      // exclusive
    static inline const engine::Vector3 kSlingshotRise{0, -3.7f, 5};  // local start of the show tween
    static constexpr float kSlingshotRiseSeconds = 1.0f;

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_gameFilter);
        v(_clickFilter);
        v(_pointerDownFilter);
        v(_doorDestroyFilter);
        v(_enemyAllDeadFilter);
        v(_sceneData);
        v(_gameService);
        v(_canvasView);
        v(_levelSaves);
        v(_playerSaves);
        v(_config);
        v(_adsService);
        v(_analytics);
    }
    void Init() override;
    void Run() override;

private:
    void RunLobby(Game& game);
    void RunBattle(Game& game);
    void RunFail(Game& game);
    void RunWin(Game& game);
    void WinEntry();

    bool PointerDownOn(std::string_view widget) const;
    bool ClickOn(std::string_view widget) const;

    void SlingshotHide();
    void SlingshotShow();
    void WavePointsCreate();
    void CreateDoor();
    void InitUi();
    void AnalyticsLevelStart();
    void AnalyticsLevelFinish(bool isWin, float time);
    void LoadNextLevel();
    void ReloadLevel();
    void DestroyIfAlive(engine::ecs::EntityHandle handle);
    template <class T>
    void AddIfAlive(engine::ecs::EntityHandle handle);

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<Game>>* _gameFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<engine::ecs::UiClickEvent>>* _clickFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<engine::ecs::UiPointerDownEvent>>* _pointerDownFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<DoorDestroyEvent>>* _doorDestroyFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<EnemyAllDeadEvent>>* _enemyAllDeadFilter = nullptr;
    SceneData* _sceneData = nullptr;
    GameService* _gameService = nullptr;
    CanvasView* _canvasView = nullptr;
    LevelSaves* _levelSaves = nullptr;
    PlayerSaves* _playerSaves = nullptr;
    Config* _config = nullptr;
    AdsService* _adsService = nullptr;
    engine::sdk::IAnalyticsReporter* _analytics = nullptr;
};

}  // namespace Client
