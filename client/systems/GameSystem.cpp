/*
 * Drives a level from the lobby through the battle to its win or fail screen, as a state machine
 * kept in a Game record. Within a state, subState 0 is the entry and higher values are later
 * steps, while -1 marks a change that was just requested. Lobby and battle clean up in the same
 * pass that requests the change, and the new state's entry runs in the next pass. Other systems
 * are reached through command and popup entities, and their events are read back through filters.
 */
#include "client/systems/GameSystem.h"

#include <string>

#include "client/components/CharacterComponents.h"
#include "client/components/ConsentComponents.h"
#include "client/components/DeathComponents.h"
#include "client/components/EconomyComponents.h"
#include "client/components/HudComponents.h"
#include "client/components/LevelComponents.h"
#include "client/components/LevelGroupPopupComponents.h"
#include "client/components/UiComponents.h"
#include "client/components/WaveComponents.h"
#include "client/config/PlayerExperienceConfig.h"
#include "client/config/PlayerLockItemConfig.h"
#include "client/services/GameSound.h"
#include "client/services/LevelSavesExtension.h"
#include "client/systems/EcsExtension.h"
#include "client/systems/PlayerSavesExtension.h"
#include "client/systems/SlingshotExtension.h"
#include "engine/app/Host.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Tween.h"
#include "engine/ui/CanvasLayout.h"

namespace Client {

using State = Game::State;

void GameSystem::Init() {
    // Run loops over Game records, so it does nothing until this entity exists.
    _world->Get<Game>(_world->NewEntity());
}

void GameSystem::Run() {
    for (auto e : *_gameFilter) {
        Game& game = _gameFilter->Get1(e);
        game.stateTime += engine::Time::DeltaTime();
        // This must come before the switch: the new state then sees 0 and runs its entry, while
        // the -1 checks at the end of the handlers are met only in the pass that called SetState.
        if (game.subState == -1) game.subState = 0;
        switch (game.state) {
            case State::Lobby:
                RunLobby(game);
                break;
            case State::Game:
                RunBattle(game);
                break;
            case State::Fail:
                RunFail(game);
                break;
            case State::Win:
                RunWin(game);
                break;
        }
    }
}

// ---- states -------------------------------------------------------------------------------------

void GameSystem::RunLobby(Game& game) {
    if (game.subState == 0) {
        _world->Get<GdrpCheckShowCmd>(_world->NewEntity());
        AnalyticsLevelStart();
        // The clock starts in the lobby, so the level time reported at the end includes the wait
        // there: 20 seconds of lobby and 60 of battle are reported as 80.
        game.startTime = engine::Time::TimeSinceStart();
        const int popup = _world->NewEntity();
        _world->Get<UiUpgradePopup>(popup);
        // Kept as a packed handle, so that leaving the lobby can tell whether the popup's entity
        // still exists.
        game.upgradePopupEntity = _world->Pack(popup);
        _canvasView->ShowLobby(true);
        GameSound::SetMusic(GameMusic::Lobby);
        SlingshotHide();
        _world->Get<UILevelGroupPopup>(_world->NewEntity());
        InitUi();
        game.subState = 1;
    } else if (game.subState == 1) {
        // The battle starts on the press, without waiting for a completed click.
        if (PointerDownOn(kLobbyStart)) game.SetState(State::Game);
    }
    // A separate test rather than another else branch, because subState may have become -1 just
    // above.
    if (game.subState == -1) {
        _canvasView->ShowLobby(false);
        AddIfAlive<Diactivate>(game.upgradePopupEntity);
    }
}

void GameSystem::RunBattle(Game& game) {
    // The entry falls through to the checks below, so a battle can end in its first pass. Whatever
    // is created here and kept in a handle is taken down by the leaving step.
    if (game.subState == 0) {
        engine::Log::Info("GameSystem: level " +
                          std::to_string(LevelSavesExtension::GetLevelForText(*_levelSaves)) + " started");
        engine::host::ReportGameState("battle", LevelSavesExtension::GetLevelForText(*_levelSaves));
        SlingshotShow();
        game.slingshotEntity =
            _world->Pack(SlingshotExtension::CreateSlingshot(*_world, *_sceneData, *_config));
        const int queue = _world->NewEntity();
        _world->Get<UiSlingshotQueuePopup>(queue).Init(_canvasView->slingshotQueuePopup.get());
        game.slingshotQueueEntity = _world->Pack(queue);
        WavePointsCreate();
        const int bar = _world->NewEntity();
        _world->Get<UiProgressBar>(bar);
        game.progressBarEntity = _world->Pack(bar);
        _world->Get<UiGameHelper>(_world->NewEntity()).Init(_canvasView->gameHelpPopup.get());
        _canvasView->ShowGameScreen(true);
        GameSound::SetMusic(GameMusic::Battle);
        CreateDoor();
        game.subState = 1;
    }

    // Debug keys first, then the battle's events; the last applicable one decides.
    if (engine::Input::GetKeyDown(engine::KeyCode::F2)) game.SetState(State::Win);
    if (engine::Input::GetKeyDown(engine::KeyCode::F3)) game.SetState(State::Fail);
    if (_doorDestroyFilter->Count() > 0) game.SetState(State::Fail);
    // If the door falls in the same pass in which the last enemy dies, this later call replaces
    // Fail with Win.
    if (_enemyAllDeadFilter->Count() > 0) game.SetState(State::Win);

    // The slingshot and the progress bar are destroyed at once, while the queue popup is only
    // marked with Diactivate. Each handle is checked first, so an entity that is already gone does
    // no harm.
    if (game.subState == -1) {
        _world->Get<WavePointDeleteAllCmd>(_world->NewEntity());
        DestroyIfAlive(game.slingshotEntity);
        DestroyIfAlive(game.progressBarEntity);
        AddIfAlive<Diactivate>(game.slingshotQueueEntity);
        _canvasView->ShowGameScreen(false);
    }
}

void GameSystem::RunFail(Game& game) {
    if (game.subState == 0) {
        AnalyticsLevelFinish(false, engine::Time::TimeSinceStart() - game.startTime);
        GameSound::SetMusic(GameMusic::None);
        GameSound::Play(Sfx::Fail);
        _canvasView->ShowFailScreen(true);
        game.subState = 1;
    } else if (game.subState == 1) {
        if (ClickOn(kFailRestart)) {
            _adsService->ShowInterstitialIfReady(LevelSavesExtension::GetLevelForText(*_levelSaves));
            // The finished flag is first read in the next pass, after the interstitial has been
            // asked for.
            game.subState = 2;
        }
    } else if (game.subState == 2) {
        // Stays here: the scene load that follows ends this state machine.
        if (_adsService->interstitialFinished) ReloadLevel();
    }
}

void GameSystem::RunWin(Game& game) {
    if (game.subState == 0) {
        AnalyticsLevelFinish(true, engine::Time::TimeSinceStart() - game.startTime);
        GameSound::SetMusic(GameMusic::None);
        GameSound::Play(Sfx::Win);
        WinEntry();
        game.subState = 1;
    } else if (game.subState == 1) {
        if (ClickOn(kWinNext)) {
            if (WinScreen* screen = _canvasView->winScreen.get())
                if (engine::GameObject* button = screen->buttonObject.get()) button->SetActive(false);
            _adsService->ShowInterstitialIfReady(LevelSavesExtension::GetLevelForText(*_levelSaves));
            game.subState = 2;
            // Restarted so that kWinAdWait is counted from the click and not from the moment the
            // win screen appeared.
            game.stateTime = 0;
        }
    } else if (game.subState == 2) {
        // Whichever comes first ends the wait, so a win never hangs on an interstitial that does
        // not report back. The fail screen has no such limit.
        if (game.stateTime > kWinAdWait || _adsService->interstitialFinished) {
            LoadNextLevel();
            // No branch handles subState 3, so the command for the next level is issued only once.
            game.subState = 3;
        }
    }
}

void GameSystem::WinEntry() {
    // Drawn once: the number on the screen and the coins paid out are the same value.
    const int reward = engine::Random::Range(kRewardMin, kRewardMax);
    WinScreen* screen = _canvasView->winScreen.get();
    // A missing screen does not end the function. Experience and coins are still granted, and each
    // later use of the screen is guarded.
    if (screen == nullptr)
        engine::Log::Error("GameSystem: CanvasView.winScreen is not set; the win screen is not shown");
    _canvasView->ShowWinScreen(true);
    if (screen != nullptr) screen->SetRewardText(std::to_string(reward));

    const PlayerExperienceConfig* experience = _config->playerExperience.get();
    AddExperienceResult result;
    if (experience != nullptr)
        result = PlayerSavesExtension::AddPlayerExperience(*_playerSaves, *experience, _levelSaves->level);
    else
        engine::Log::Error("GameSystem: Config.playerExperience is not set; the win adds no experience");
    // The same index selects the screen's layout and the reward point, so the coins start from the
    // layout on show.
    const int layout = result.isSuccess ? 1 : 0;
    if (screen != nullptr) screen->SetState(layout);
    _canvasView->PlayWinFx();

    // The point is a widget of a screen shown only now: its place on the canvas comes from the
    // layout worked out on demand (its transform alone says nothing about where it is drawn).
    engine::Transform* point = screen != nullptr ? screen->GetRewardPoint(layout) : nullptr;
    // The position is already in canvas space, so CoinParticlesSystem uses it without any camera
    // conversion. Without a reward point the coins start around the canvas origin and are still
    // paid.
    EcsWorldExtension::AddCoinsParticle(*_world, reward,
                                        point != nullptr ? engine::CanvasPosition(*point) : engine::Vector3{},
                                        CoinsAddOfWorldCmd::Space::CameraCanvas);

    // isSuccess is tested first because `experience` may be null; a result left at its defaults
    // has to read as no success for the call after it to be valid.
    if (result.isSuccess && screen != nullptr && experience->InList(result.currentUnlockItemId)) {
        if (const PlayerLockItemConfig* item = experience->ItemAt(result.currentUnlockItemId)) {
            if (engine::Image* bg = screen->barBgImage.get()) bg->sprite = item->spriteBackground;
            if (engine::Image* bar = screen->barImage.get()) bar->sprite = item->sprite;
            screen->SetUnlockName(item->displayName, result.endExperience >= PlayerSavesExtension::kFullBar);
        }
        // The bar takes fractions of kFullBar, so experience at half of it is passed as 0.5. The
        // casts keep the division from being done in whole numbers.
        screen->BarProcessStart(static_cast<float>(result.startExperience) / PlayerSavesExtension::kFullBar,
                                static_cast<float>(result.endExperience) / PlayerSavesExtension::kFullBar);
    }
}

// ---- input --------------------------------------------------------------------------------------

bool GameSystem::PointerDownOn(std::string_view widget) const {
    for (auto e : *_pointerDownFilter)
        if (_pointerDownFilter->Get1(e).widgetName == widget) return true;
    return false;
}

bool GameSystem::ClickOn(std::string_view widget) const {
    for (auto e : *_clickFilter)
        if (_clickFilter->Get1(e).widgetName == widget) return true;
    return false;
}

// ---- battle set-up --------------------------------------------------------------------------------

void GameSystem::SlingshotHide() {
    if (SlingshotView* view = _sceneData->slingshotView.get()) view->gameObject().SetActive(false);
}

void GameSystem::SlingshotShow() {
    SlingshotView* view = _sceneData->slingshotView.get();
    if (view == nullptr) return;
    engine::Transform& transform = view->transform();
    // The resting place must be read before the next line moves the view, or the tween would have
    // nowhere to return to. kSlingshotRise is a local position, not an offset from home.
    const engine::Vector3 home = transform.localPosition();
    transform.SetLocalPosition(kSlingshotRise);
    // Activated only after the move, so the slingshot does not appear at its resting place before
    // it rises.
    view->gameObject().SetActive(true);
    engine::Tweens::LocalMove(transform, home, kSlingshotRiseSeconds, engine::Ease::OutCubic);
}

void GameSystem::WavePointsCreate() {
    // Each wave point gets the same round number. With a level counter of 7 and 3 levels in a
    // round it is 2.
    const int round = EcsExtension::GetRoundCount(*_levelSaves, *_config);
    // The single point is optional and skipped silently, whereas an empty entry in the list is
    // reported and the rest are still created.
    if (EnemyWavePoint* point = _sceneData->enemyWavePoint.get())
        _world->Get<WavePoint>(_world->NewEntity()).Init(round, point);
    for (const auto& element : _sceneData->enemyWavePoints) {
        if (!element) {
            engine::Log::Error("SceneData.enemyWavePoints[] Null element");
            continue;
        }
        _world->Get<WavePoint>(_world->NewEntity()).Init(round, element);
    }
}

void GameSystem::CreateDoor() {
    const int door = _world->NewEntity();
    Health& health = _world->Get<Health>(door);
    health.max = health.cur = _sceneData->doorHealth;
    // DoorDestroySystem looks for this record together with HealthZeroEvent, so without it the
    // door could lose its health and never fall.
    _world->Get<Door>(door);
    const engine::ecs::EntityHandle handle = _world->Pack(door);
    // The target and the collider map receive the same handle, so an attack on the target and a
    // hit on the collider lead to one entity. The target is set before the transform is checked,
    // so the door entity exists even when the scene has no door object.
    _gameService->doorTarget.entity = handle;
    _gameService->doorTarget.transform = _sceneData->door;
    engine::Transform* doorTransform = _sceneData->door.get();
    if (doorTransform == nullptr) {
        engine::Log::Warning("GameSystem: SceneData.door is not set; the door cannot be hit");
        return;
    }
    // DamageSystem finds the door's transform through this record; without it a hit lowers the
    // health but shows nothing.
    _world->Get<DoorFeedback>(door).door = doorTransform;
    if (const auto* collider = doorTransform->gameObject().GetComponent<engine::Collider>())
        _gameService->colliders[collider] = handle;
    else
        engine::Log::Warning("GameSystem: the door has no collider; it cannot be hit",
                             doorTransform->gameObject().name());
}

// ---- screens, analytics, level commands -------------------------------------------------------------

void GameSystem::InitUi() {
    _canvasView->SetLevelText(CanvasView::LevelText(_levelSaves->level));
}

void GameSystem::AnalyticsLevelStart() {
    // Log lines that scripted runs and the web page's tests wait on.
    engine::Log::Info("GameSystem: the lobby is shown (level " +
                      std::to_string(LevelSavesExtension::GetLevelForText(*_levelSaves)) + ")");
    engine::host::ReportGameState("lobby", LevelSavesExtension::GetLevelForText(*_levelSaves));
    // Analytics receives the raw level counter, while the log line and the host get the number
    // from GetLevelForText, so the two may differ.
    _analytics->ReportEvent("level_start", {{"level_number", _levelSaves->level}});
}

void GameSystem::AnalyticsLevelFinish(bool isWin, float time) {
    engine::Log::Info("GameSystem: level " +
                      std::to_string(LevelSavesExtension::GetLevelForText(*_levelSaves)) +
                      " ended: " + (isWin ? "win" : "fail"));
    engine::host::ReportGameState(isWin ? "win" : "fail", LevelSavesExtension::GetLevelForText(*_levelSaves));
    // A lost level is called "lose" here but "fail" in the log and the host state. Whoever reads
    // them matches on different words, so keep each spelling.
    _analytics->ReportEvent("level_finish", {{"level_number", _levelSaves->level},
                                             {"result", std::string(isWin ? "win" : "lose")},
                                             {"time", time}});
}

void GameSystem::LoadNextLevel() {
    _world->Get<LevelNextCmd>(_world->NewEntity());
}

void GameSystem::ReloadLevel() {
    _world->Get<LevelLoadCurrentCmd>(_world->NewEntity());
}

void GameSystem::DestroyIfAlive(engine::ecs::EntityHandle handle) {
    int entity = 0;
    // A handle whose entity is gone fails to unpack, and the placeholder 0 is then never used as
    // an entity.
    if (handle.Unpack(*_world, entity)) _world->DestroyEntity(entity);
}

// The template's body is in this source file, so it can be instantiated for a new record type only
// from here.
template <class T>
void GameSystem::AddIfAlive(engine::ecs::EntityHandle handle) {
    int entity = 0;
    if (handle.Unpack(*_world, entity)) _world->Get<T>(entity);
}

}  // namespace Client
