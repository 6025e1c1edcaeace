// SettingsScreen: the settings panel's root and the widgets on it. The close button and the
// privacy label are listened to by each opening (SettingsScreenBehaviour); the sound and music
// switches belong to the panel itself, so a click flips a switch once however many openings
// share the panel. The switches read and write GameSound, which keeps them in the settings file
// beside the save.
#pragma once

#include "client/view/UiClickAction.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAction.h"

namespace Client {

class SettingsScreen final : public engine::Behaviour {
public:
    engine::Ref<engine::Button> closeButton;
    engine::Ref<UiClickAction> privacyLabelClickAction;  // reopens the consent screen
    engine::Ref<engine::Button> soundButton;             // flips sound effects on and off; optional
    engine::Ref<engine::Text> soundLabel;                // "音效：开" / "音效：关"
    engine::Ref<engine::Button> musicButton;             // flips music; optional
    engine::Ref<engine::Text> musicLabel;                // "音乐：开" / "音乐：关"

    template <class V>
    void Reflect(V& v) {
        v("closeButton", closeButton);
        v("privacyLabelClickAction", privacyLabelClickAction);
        v("soundButton", soundButton);
        v("soundLabel", soundLabel);
        v("musicButton", musicButton);
        v("musicLabel", musicLabel);
    }

    void OnEnable() override;
    void OnDisable() override;

    void OnSoundClick();
    void OnMusicClick();
    // Writes the switches' current state into their labels and button colours.
    void Refresh();

private:
    engine::UiAction::ListenerId _soundListener = 0;
    engine::UiAction::ListenerId _musicListener = 0;
};

}  // namespace Client
