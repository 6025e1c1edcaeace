/*
 * Shows a debug window over a running level that edits camera tuning, door health, saved level,
 * money and advert skipping, and can switch to an inspector page. The installed factory adds the
 * window to a host object and hands it the level's objects through Init. Start then hides the UI
 * canvas, each OnGUI pass draws one page and writes edits straight into the live objects, and
 * OnDestroy brings the canvas back as the UI toggle says. Services are looked up at each use and
 * may be absent.
 */
#include "client/debug/GameDebugWindow.h"

#include <algorithm>

#include "client/components/LevelComponents.h"
#include "client/services/AdsService.h"
#include "client/services/AdsServiceDebugButton.h"
#include "client/services/SaveService.h"
#include "client/systems/UiClickRouterSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/CanvasGroup.h"
#include "shared/Service.h"

namespace Client {

GS_REGISTER_COMPONENT(GameDebugWindow);

namespace {
constexpr int32_t kAdsDebuggerPresses = 5;  // AdsServiceDebugButton opens the debugger on every fifth
}

void GameDebugWindow::Init(CameraConfig* cameraConfig, engine::ecs::World* ecsWorld, engine::Canvas* canvas,
                           SceneData* sceneData) {
    _cameraConfig = cameraConfig;
    _world = ecsWorld;
    _canvas = canvas;
    _sceneData = sceneData;
    // Opens the gate in OnGUI even when some arguments are null, so the camera, scene data and
    // canvas are checked where they are used.
    _isSetData = true;
}

void GameDebugWindow::Start() {
    engine::Canvas* canvas = _canvas.get();
    if (canvas == nullptr) return;
    canvas->SetEnabled(false);
    // A group left by an earlier window means the UI was hidden on purpose: keep it so.
    _canvasActive = canvas->GetComponent<engine::CanvasGroup>() == nullptr;
}

// PlayerLevel gives 0 without a save, which the lower bound turns into 1, the first level as
// players count.
void GameDebugWindow::Awake() {
    // The level field starts at the level being played, as the HUD names it.
    _loadLevelValue = std::max(1, PlayerLevel());
}

void GameDebugWindow::OnGUI() {
    if (!_isSetData) return;
    _inspector.Tick();
    _window.OnGui([this] {
        if (!_showInspector) {
            DrawGui();
            return;
        }
        // The flag changes in mid-pass: the inspector is still drawn this time, and the main page
        // appears on the next pass.
        if (_window.Button("Back")) _showInspector = false;
        _window.SameRow();
        if (_window.Button("Close")) Close();
        _inspector.Draw(_world);
    });
}

void GameDebugWindow::OnDestroy() {
    // Comes before the early return so that it also runs when the canvas is already gone.
    _inspector.Resume();
    engine::Canvas* canvas = _canvas.get();
    // When the scene goes away with the window there is no UI left to restore.
    if (canvas == nullptr || canvas->gameObject().isDestroyPending()) return;
    // The canvas is enabled in both cases; a hidden UI is expressed by a group with alpha 0, whose
    // presence the next window's Start reads back.
    canvas->SetEnabled(true);
    engine::CanvasGroup* group = canvas->GetComponent<engine::CanvasGroup>();
    if (!_canvasActive) {
        if (group == nullptr) group = canvas->gameObject().AddComponent<engine::CanvasGroup>();
        group->alpha = 0;
    } else if (group != nullptr) {
        engine::Destroy(group);
    }
}

void GameDebugWindow::DrawGui() {
    SampleGuiWindow& w = _window;
    w.Space(100);
    if (_cameraConfig != nullptr) {
        _cameraConfig->sensitivity = w.FloatField("Camera.sensitivity", _cameraConfig->sensitivity);
        _cameraConfig->smoothModifier = w.FloatField("Camera.smoothModifier", _cameraConfig->smoothModifier);
    }
    w.Space(20);
    if (SceneData* sceneData = _sceneData.get())
        sceneData->doorHealth = w.IntField("Door.Health (Only Lobby)", sceneData->doorHealth);
    w.Space(20);
    if (Vortell::Service<SaveService>::IsRegistered()) {
        const int32_t shown = PlayerLevel();
        const int32_t edited = w.IntField("PlayerLevel (Need reload level)", shown);
        // Writes only on a change, so merely drawing the field leaves the save untouched.
        if (edited != shown) SetPlayerLevel(edited);
    }
    w.Space(20);
    if (Vortell::Service<AdsService>::IsRegistered()) SetSkipAd(w.Toggle("Ads skip", SkipAd()));
    w.Space(20);
    // Only recorded here; the canvas itself changes when the window is destroyed.
    _canvasActive = w.Toggle("Ui Active", _canvasActive);
    w.Space(20);
    // The button sits left of its field, so its result is held until the field has been read and
    // the command uses the value of this pass.
    const bool load = w.Button("Load Level");
    w.SameRow();
    _loadLevelValue = w.IntField("", _loadLevelValue);
    // The field counts levels as the player does ("关卡 N"); the command takes the 0-based counter.
    if (load) LoadLevel(_loadLevelValue - 1);
    w.Space(20);
    const bool add = w.Button("Add Money");
    w.SameRow();
    _moneyValue = w.IntField("", _moneyValue);
    if (add) AddMoney(_moneyValue);
    w.Space(50);
    if (w.Button("Close")) Close();
    w.SameRow();
    if (w.Button("Inspector")) _showInspector = true;
    w.SameRow();
    if (w.Button("Ads Debugger")) PressAdsDebugButton();
    if (const auto* button = engine::FindObjectOfType<AdsServiceDebugButton>(true);
        button && button->pressCount > 0) {
        w.SameRow();
        // Counts down the remaining presses: a pressCount of 2 shows "3 more".
        w.Label(std::to_string(kAdsDebuggerPresses - button->pressCount) + " more");
    }
}

void GameDebugWindow::LoadLevel(int32_t level) {
    if (_world == nullptr || !_world->IsAlive()) {
        engine::Log::Warning("GameDebugWindow.LoadLevel: no world to post the command to");
        return;
    }
    // The command goes on a new entity of its own; field value 1 arrives here as id 0.
    _world->Get<LevelLoadCmd>(_world->NewEntity()).id = level;
}

void GameDebugWindow::AddMoney(int32_t coins) {
    SaveService* save = Vortell::Service<SaveService>::Get(false);
    if (save != nullptr && save->moneyService) save->moneyService->Add(coins);
}

// Turns the 0-based counter into the number players see, so 0 is left to mean that no level save
// is available.
int32_t GameDebugWindow::PlayerLevel() {
    SaveService* save = Vortell::Service<SaveService>::Get(false);
    return save != nullptr && save->levelSaves ? save->levelSaves->level + 1 : 0;
}

// Inverse of PlayerLevel: 5 stores 4, while 1 and anything lower store 0.
void GameDebugWindow::SetPlayerLevel(int32_t shownLevel) {
    SaveService* save = Vortell::Service<SaveService>::Get(false);
    if (save != nullptr && save->levelSaves) save->levelSaves->level = std::max(0, shownLevel - 1);
}

bool GameDebugWindow::SkipAd() {
    const AdsService* ads = Vortell::Service<AdsService>::Get(false);
    return ads != nullptr && ads->skipAd;
}

void GameDebugWindow::SetSkipAd(bool skip) {
    if (AdsService* ads = Vortell::Service<AdsService>::Get(false)) ads->skipAd = skip;
}

bool GameDebugWindow::PressAdsDebugButton() {
    auto* button = engine::FindObjectOfType<AdsServiceDebugButton>(true);
    if (button == nullptr) {
        engine::Log::Warning("GameDebugWindow: the scene has no AdsServiceDebugButton");
        return false;
    }
    button->OnPressed();
    return true;
}

void GameDebugWindow::Close() {
    // Destroys the whole host object, not just this component; the canvas is restored in
    // OnDestroy.
    engine::Destroy(&gameObject());
}

void InstallGameDebugWindow() {
    UiClickRouterSystem::SetDebugWindowFactory(
        [](engine::GameObject& host, const DebugWindowContext& context) -> engine::Behaviour* {
            // Awake can run inside AddComponent, before Init, so it must not rely on anything Init
            // sets.
            auto* window = host.AddComponent<GameDebugWindow>();
            // The router hands out the scene data's own camera tuning, which the window edits.
            CameraConfig* camera = context.sceneData != nullptr ? &context.sceneData->cameraConfig : nullptr;
            window->Init(camera, context.world, context.canvas, context.sceneData);
            return window;
        });
}

}  // namespace Client
