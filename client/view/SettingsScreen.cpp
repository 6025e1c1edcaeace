/*
 * Connects the sound and music buttons to GameSound while the panel is enabled. A click inverts
 * the stored switch, then Refresh reads both switches back and redraws labels and colours, so the
 * widgets hold no on/off state of their own. The listener ids pair each subscription made in
 * OnEnable with its removal in OnDisable, 0 meaning not subscribed.
 */
#include "client/view/SettingsScreen.h"

#include "client/services/GameSound.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/Image.h"

namespace Client {

GS_REGISTER_COMPONENT(SettingsScreen);

namespace {

const engine::Color kOnColor{0.3f, 0.72f, 0.36f, 1.0f};
const engine::Color kOffColor{0.42f, 0.42f, 0.46f, 1.0f};

// Label and button are independent: either may be null. The colour goes on the Image of the
// button's own object, and a button without one keeps its look.
void Show(engine::Button* button, engine::Text* label, const char* what, bool on) {
    if (label != nullptr) label->text = std::string(what) + (on ? "：开" : "：关");
    if (button != nullptr)
        if (auto* image = button->gameObject().GetComponent<engine::Image>())
            image->color = on ? kOnColor : kOffColor;
}

}  // namespace

void SettingsScreen::OnEnable() {
    // The zero test prevents a second subscription, with which one click would flip the switch
    // twice and leave it unchanged.
    if (engine::Button* b = soundButton.get(); b != nullptr && _soundListener == 0)
        _soundListener = b->onClick.AddListener([this] { OnSoundClick(); });
    if (engine::Button* b = musicButton.get(); b != nullptr && _musicListener == 0)
        _musicListener = b->onClick.AddListener([this] { OnMusicClick(); });
    // The switches may have changed while the panel was disabled, so they are drawn afresh.
    Refresh();
}

void SettingsScreen::OnDisable() {
    if (engine::Button* b = soundButton.get(); b != nullptr && _soundListener != 0)
        b->onClick.RemoveListener(_soundListener);
    if (engine::Button* b = musicButton.get(); b != nullptr && _musicListener != 0)
        b->onClick.RemoveListener(_musicListener);
    // Without this reset the next OnEnable would take the old ids for live subscriptions and skip
    // AddListener.
    _soundListener = _musicListener = 0;
}

void SettingsScreen::OnSoundClick() {
    GameSound::SetSoundOn(!GameSound::SoundOn());
    Refresh();
}

void SettingsScreen::OnMusicClick() {
    GameSound::SetMusicOn(!GameSound::MusicOn());
    Refresh();
}

void SettingsScreen::Refresh() {
    Show(soundButton.get(), soundLabel.get(), "音效", GameSound::SoundOn());
    Show(musicButton.get(), musicLabel.get(), "音乐", GameSound::MusicOn());
}

}  // namespace Client
