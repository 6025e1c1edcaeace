// GameDebugWindow: the full-screen cheat window for testers. It edits the camera tuning and the
// door's health live, sets the player's level, switches advert skipping and the UI's visibility,
// jumps to a level and adds coins. UiClickRouterSystem creates it on a new object when the
// "debug_window_open" widget is clicked (see InstallGameDebugWindow); "Close" destroys that object.
//
// Decisions:
// - The canvas is switched off while the window is open so no widget below takes the taps. On
//   close it comes back; with "Ui Active" off a canvas group with alpha 0 keeps it invisible but
//   clickable (for screenshots), and a later close with it on removes that group again.
// - The cheats are plain functions next to the drawing, so they can be used (and tested) without
//   a GUI pass. Records that are not registered (no save state, no advert service) are skipped.
// - "Load Level" counts levels as the HUD and the player do ("关卡 5" is level 5, the counter's 4),
//   like the player-level field; it starts at the level being played. The counter stays as it is
//   (the next win advances from it).
// - Values act at once on the live records; the level and the balance are persisted with the next
//   save write.
// - "Ads Debugger" presses the level's hidden AdsServiceDebugButton (every fifth press opens the
//   advert SDK's mediation debugger, drawn over this window); the row says how many presses are
//   left. "Inspector" switches the window to the live inspector page (LiveInspector), "Back"
//   returns; the frame controls there (pause, step, time scale) end with the window.
#pragma once

#include <cstdint>

#include "client/config/SceneData.h"
#include "client/debug/LiveInspector.h"
#include "client/debug/SampleGuiWindow.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Canvas.h"

namespace Client {

class GameDebugWindow final : public engine::Behaviour {
public:
    void Init(CameraConfig* cameraConfig, engine::ecs::World* ecsWorld, engine::Canvas* canvas,
              SceneData* sceneData);

    void Awake() override;
    void Start() override;
    void OnGUI() override;
    void OnDestroy() override;

    // ---- cheats ----------------------------------------------------------------------------------
    // Posts LevelLoadCmd for the 0-based `level` on a new entity.
    void LoadLevel(int32_t level);
    static void AddMoney(int32_t coins);
    // The level as the player sees it (counter + 1), or 0 without a save state.
    static int32_t PlayerLevel();
    // Stores max(0, shownLevel - 1); takes effect with the next level load.
    static void SetPlayerLevel(int32_t shownLevel);
    static bool SkipAd();
    static void SetSkipAd(bool skip);
    // Presses the scene's AdsServiceDebugButton; false when the scene has none.
    static bool PressAdsDebugButton();
    void Close();

    bool canvasActive() const { return _canvasActive; }
    void SetCanvasActive(bool active) { _canvasActive = active; }
    bool isSetData() const { return _isSetData; }
    SampleGuiWindow& window() { return _window; }
    LiveInspector& inspector() { return _inspector; }
    bool showsInspector() const { return _showInspector; }
    void ShowInspector(bool show) { _showInspector = show; }

private:
    void DrawGui();

    CameraConfig* _cameraConfig = nullptr;
    engine::ecs::World* _world = nullptr;
    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<SceneData> _sceneData;
    bool _isSetData = false;
    SampleGuiWindow _window;
    LiveInspector _inspector;
    bool _showInspector = false;  // the inspector page instead of the cheats
    bool _canvasActive = true;    // the UI is to be visible once the window closes
    int32_t _loadLevelValue = 1;  // "Load Level" as the player counts (关卡 N): loads counter N - 1
    int32_t _moneyValue = 500;    // coins for "Add Money"
};

// Lets the click router open this window; the game calls it once at start.
void InstallGameDebugWindow();

}  // namespace Client
