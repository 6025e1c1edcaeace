// GameSound: the game's one way to make a sound. Views and systems name what happened (a sword
// blow, a coin landing) and GameSound picks the clip, scales it by the distance from the main
// camera, pans it, varies its pitch a little so repeated hits do not sound machine-made, and
// hands it to engine::Audio. Every button click ticks (engine::Button::AnyClick). It also owns the player's
// sound and music switches, which are kept in "settings.json" beside the save file (the save itself is not
// touched).
//
// The settings file is {"sound": true, "music": true}. A missing file means both on; a file that
// is not such JSON is reported once (naming the file) and left alone until the player changes a
// switch, when it is rewritten.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace Client {

enum class Sfx {
    SlingStretch,
    SlingRelease,
    ArrowWhoosh,
    ArrowThud,
    StoneImpact,
    SwordHit,
    SpearHit,
    Death,
    DoorHit,
    DoorFall,
    Coin,
    Purchase,  // an upgrade bought
    Click,
    Win,
    Fail,
};

enum class GameMusic { None, Lobby, Battle };

class GameSound {
public:
    static constexpr const char* kSettingsFile = "settings.json";
    // A settings file larger than this (the real one is a few dozen bytes) is refused unread.
    static constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

    // A sound not placed in the world (UI, stingers), at full gain.
    static void Play(Sfx sfx, float gain = 1.0f);
    // A sound at a world position: quieter and panned with its distance and side from the camera.
    static void PlayAt(Sfx sfx, const engine::Vector3& position, float gain = 1.0f);
    // The same by clip name (a template's data names its sounds); unknown names play at the
    // default loudness, and a clip that does not exist is one error from engine::Audio.
    static void PlayClipAt(std::string_view clip, const engine::Vector3& position, float gain = 1.0f);
    static void SetMusic(GameMusic music);

    static bool SoundOn();
    static bool MusicOn();
    // Switch and write the settings file at once.
    static void SetSoundOn(bool on);
    static void SetMusicOn(bool on);

    static const char* ClipName(Sfx sfx);
    static std::string SettingsPath();
    // Reads the settings file again (a new data directory; tests).
    static void ReloadSettings();
};

}  // namespace Client
