// CanvasView: the UI root of a level scene. Every screen of the level hangs under it and is
// reached through its fields, which the scene sets; the level start-up injects it into the
// systems. Screens are shown and hidden by activating their objects: there is no screen stack,
// so two screens may be up at once (the consent screen over the lobby).
//
// Screens that the game only shows and hides are plain object references; the ones with a view
// of their own (battle HUD, settings) are their behaviours. Missing references are skipped, so a
// scene without some screen still plays.
#pragma once

#include <string>
#include <vector>

#include "client/view/GameScreen.h"
#include "client/view/SettingsScreen.h"
#include "client/view/WinScreen.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Client {

class CanvasView final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> lobbyScreen;
    engine::Ref<WinScreen> winScreen;
    engine::Ref<engine::GameObject> failScreen;
    engine::Ref<GameScreen> gameScreen;          // the battle HUD
    engine::Ref<engine::GameObject> gdrpScreen;  // the consent screen
    engine::Ref<SettingsScreen> settingsScreen;
    engine::Ref<engine::Image> slingshotBarImage;  // stand-alone reload bar (fill amount)
    engine::Ref<engine::GameObject> upgradePopup;
    engine::Ref<engine::GameObject> slingshotQueuePopup;  // the launch-queue widget
    engine::Ref<engine::GameObject> levelGroupPopup;
    engine::Ref<engine::GameObject> gameHelpPopup;  // the first-shot hint
    engine::Ref<engine::GameObject> debugButton;    // carries "debug_window_open"; not driven by code
    std::vector<engine::Ref<engine::ParticleSystem>> winFx;
    std::vector<engine::Ref<engine::Text>> coinLabels;   // every place that shows the balance
    std::vector<engine::Ref<engine::Text>> levelLabels;  // every place that shows "关卡 N"

    template <class V>
    void Reflect(V& v) {
        v("lobbyScreen", lobbyScreen);
        v("winScreen", winScreen);
        v("failScreen", failScreen);
        v("gameScreen", gameScreen);
        v("gdrpScreen", gdrpScreen);
        v("settingsScreen", settingsScreen);
        v("slingshotBarImage", slingshotBarImage);
        v("upgradePopup", upgradePopup);
        v("slingshotQueuePopup", slingshotQueuePopup);
        v("levelGroupPopup", levelGroupPopup);
        v("gameHelpPopup", gameHelpPopup);
        v("debugButton", debugButton);
        v("winFx", winFx);
        v("coinLabels", coinLabels);
        v("levelLabels", levelLabels);
    }

    // ---- screens ----------------------------------------------------------------------------------
    void ShowLobby(bool shown) { SetShown(lobbyScreen.get(), shown); }
    void ShowGameScreen(bool shown) { SetShown(gameScreen.get(), shown); }
    void ShowWinScreen(bool shown) { SetShown(winScreen.get(), shown); }
    void ShowFailScreen(bool shown) { SetShown(failScreen.get(), shown); }
    void ShowGdrpScreen(bool shown) { SetShown(gdrpScreen.get(), shown); }
    void ShowGameHelp(bool shown) { SetShown(gameHelpPopup.get(), shown); }
    // Activates or deactivates the object (of a component); null is skipped.
    static void SetShown(engine::GameObject* object, bool shown);
    static void SetShown(engine::Component* component, bool shown);

    // ---- labels and effects ---------------------------------------------------------------------
    // Starts every win effect from its beginning.
    void PlayWinFx();
    // Writes the balance, in plain decimal, into every coin label.
    void SetCoinValue(int amount);
    void SetLevelText(const std::string& text);
    // "关卡 N" for the 0-based level counter (N = level + 1).
    static std::string LevelText(int level);
};

}  // namespace Client
