/*
 * Turns a named sound event into one engine::Audio::Play call and keeps the two player switches
 * behind it. Each play looks up its clip's loudness and pitch spread, takes gain and pan from the
 * main camera if it has a world position, and ends in Start, which draws the pitch. The switches
 * live in one process-wide Settings object that is read from disk on first use; a setter changes
 * it, passes it to engine::Audio and then writes the file. Nothing here takes a lock, so the
 * shared settings and random stream rely on calls not overlapping.
 */
#include "client/services/GameSound.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "shared/SaveUtility.h"

namespace Client {

namespace {

struct Settings {
    bool loaded = false;
    std::string path;  // the file they were read from
    bool sound = true;
    bool music = true;
};

// Held in a function-local static, so it is constructed on first use and is ready even for a call
// made during static initialisation, when kClickSound registers its listener.
Settings& S() {
    static Settings s;
    return s;
}

// Sound varies per play; the game's own random stream is left alone so runs stay reproducible.
std::minstd_rand& Variation() {
    static std::minstd_rand r(12345);
    return r;
}

void Apply(const Settings& s) {
    engine::Audio::SetEffectsEnabled(s.sound);
    engine::Audio::SetMusicEnabled(s.music);
}

// Loads the settings on first use and returns them. ReloadSettings must go through S() and not
// through here, or the first load would call itself without end.
Settings& Ensure() {
    Settings& s = S();
    if (!s.loaded) GameSound::ReloadSettings();
    return s;
}

// Stores both switches as they are in memory, so the settings must have been loaded first. A
// failed write is only logged: the new choice still holds for this run.
void Write() {
    const Settings& s = S();
    try {
        const nlohmann::json j = {{"sound", s.sound}, {"music", s.music}};
        const std::string text = j.dump(2) + "\n";
        Vortell::SaveUtility::WriteFile(
            GameSound::kSettingsFile,
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("GameSound: cannot write the settings: ") + e.what());
    }
}

struct ClipInfo {
    const char* name;
    float gain;         // base loudness against the other effects
    // Zero keeps the pitch at exactly 1 and takes no draw from the random stream.
    float pitchJitter;  // +- fraction
};

ClipInfo Info(Sfx sfx) {
    switch (sfx) {
        case Sfx::SlingStretch:
            return {"sling_stretch", 0.7f, 0.0f};
        case Sfx::SlingRelease:
            return {"sling_release", 0.9f, 0.04f};
        case Sfx::ArrowWhoosh:
            return {"arrow_whoosh", 0.5f, 0.1f};
        case Sfx::ArrowThud:
            return {"arrow_thud", 0.6f, 0.1f};
        case Sfx::StoneImpact:
            return {"stone_impact", 1.0f, 0.08f};
        case Sfx::SwordHit:
            return {"sword_hit", 0.55f, 0.1f};
        case Sfx::SpearHit:
            return {"spear_hit", 0.6f, 0.1f};
        case Sfx::Death:
            return {"death", 0.6f, 0.12f};
        case Sfx::DoorHit:
            return {"door_hit", 0.8f, 0.06f};
        case Sfx::DoorFall:
            return {"door_fall", 1.0f, 0.0f};
        case Sfx::Coin:
            return {"coin", 0.5f, 0.06f};
        case Sfx::Purchase:
            return {"purchase", 0.7f, 0.0f};
        case Sfx::Click:
            return {"click", 0.7f, 0.0f};
        case Sfx::Win:
            return {"win", 0.9f, 0.0f};
        case Sfx::Fail:
            return {"fail", 0.9f, 0.0f};
    }
    // Reached only by a value outside the enum; the zero gain carries through Start, so the click
    // is played at no volume.
    return {"click", 0.0f, 0.0f};
}

// PlayClipAt finds a clip's loudness through this list. A new Sfx left out of it still works by
// enum, but by name it falls back to the default loudness and jitter.
constexpr Sfx kAll[] = {Sfx::SlingStretch, Sfx::SlingRelease, Sfx::ArrowWhoosh, Sfx::ArrowThud,
                        Sfx::StoneImpact,  Sfx::SwordHit,     Sfx::SpearHit,    Sfx::Death,
                        Sfx::DoorHit,      Sfx::DoorFall,     Sfx::Coin,        Sfx::Purchase,
                        Sfx::Click,        Sfx::Win,          Sfx::Fail};

void Start(const ClipInfo& info, float gain, float pan) {
    // The stored switches have to reach engine::Audio before the first sound does, or a player who
    // turned sound off would still hear it.
    Ensure();
    float pitch = 1.0f;
    if (info.pitchJitter > 0) {
        // Mapped by hand: what std::uniform_real_distribution makes of the draws differs between
        // standard libraries, and a run should sound the same wherever it is replayed.
        std::minstd_rand& r = Variation();
        // Gives u in 0..1, which the next step maps to -1..1. With a jitter of 0.1, u = 0.75 gives
        // 1 + 0.1 * 0.5 = 1.05, and the pitch stays within 0.9..1.1.
        const double u = static_cast<double>(r() - std::minstd_rand::min()) /
                         static_cast<double>(std::minstd_rand::max() - std::minstd_rand::min());
        pitch += info.pitchJitter * static_cast<float>(2.0 * u - 1.0);
    }
    engine::Audio::Play(info.name, gain * info.gain, pan, pitch);
}

// Every button click ticks, from the library's load on.
const bool kClickSound = [] {
    engine::Button::AnyClick().AddListener([] { GameSound::Play(Sfx::Click); });
    return true;
}();

}  // namespace

const char* GameSound::ClipName(Sfx sfx) {
    return Info(sfx).name;
}

void GameSound::Play(Sfx sfx, float gain) {
    Start(Info(sfx), gain, 0.0f);
}

namespace {

// Gain and pan of a sound at `position` for the main camera.
void Place(const engine::Vector3& position, float& gain, float& pan) {
    pan = 0.0f;
    // Without a main camera the sound keeps the caller's gain and stays centred.
    if (const engine::Camera* camera = engine::Camera::main()) {
        const engine::Transform& t = camera->transform();
        const engine::Vector3 offset = position - t.position();
        const float distance = glm::length(offset);
        // Full loudness within 8 m, then falling with distance; a hit across the field at 40 m
        // is about a third as loud.
        gain *= std::clamp(8.0f / std::max(8.0f, 0.5f * distance + 4.0f), 0.15f, 1.0f);
        // The dot product is the sine of the angle off the camera's forward-up plane: 0 straight
        // ahead or behind, 1 directly to the right, which gives the limit of 0.7. Very near the
        // camera there is no usable direction, and the division could be by zero, so the pan stays
        // 0.
        if (distance > 1e-3f) pan = std::clamp(glm::dot(offset / distance, t.right()) * 0.7f, -0.7f, 0.7f);
    }
}

}  // namespace

void GameSound::PlayAt(Sfx sfx, const engine::Vector3& position, float gain) {
    float pan = 0.0f;
    Place(position, gain, pan);
    Start(Info(sfx), gain, pan);
}

void GameSound::PlayClipAt(std::string_view clip, const engine::Vector3& position, float gain) {
    // Loudness and jitter for a name that matches no Sfx; a match replaces the whole record.
    ClipInfo info{nullptr, 0.6f, 0.1f};
    for (Sfx s : kAll)
        if (clip == Info(s).name) info = Info(s);
    // A string_view need not end in a null character, so the name is copied. The copy must outlive
    // the Start call, because info.name points into it.
    std::string name(clip);
    info.name = name.c_str();
    float pan = 0.0f;
    Place(position, gain, pan);
    Start(info, gain, pan);
}

void GameSound::SetMusic(GameMusic music) {
    // Applies the stored music switch before any track is started.
    Ensure();
    switch (music) {
        case GameMusic::None:
            engine::Audio::StopMusic(0.6f);
            break;
        case GameMusic::Lobby:
            engine::Audio::PlayMusic("music_lobby", 0.8f);
            break;
        case GameMusic::Battle:
            engine::Audio::PlayMusic("music_battle", 0.8f);
            break;
    }
}

bool GameSound::SoundOn() {
    return Ensure().sound;
}
bool GameSound::MusicOn() {
    return Ensure().music;
}

void GameSound::SetSoundOn(bool on) {
    // Loading before the assignment matters twice: a later first load would overwrite the new
    // value, and Write would store a default for the other switch. With music off in the file,
    // SetSoundOn(false) writes both as false.
    Ensure().sound = on;
    Apply(S());
    Write();
}

void GameSound::SetMusicOn(bool on) {
    Ensure().music = on;
    Apply(S());
    Write();
}

std::string GameSound::SettingsPath() {
    return Vortell::SaveUtility::GetPath(kSettingsFile);
}

void GameSound::ReloadSettings() {
    Settings& s = S();
    // Starts from both switches on, so a key missing from the file counts as on.
    s = Settings{};
    // Set before the read, so a file that cannot be used is reported once and not again at every
    // sound.
    s.loaded = true;
    s.path = SettingsPath();
    // Without blocking on a FIFO, and bounded: the real file is a few dozen bytes.
    std::string text, error;
    const engine::RegularFile::ReadResult read =
        engine::RegularFile::ReadAll(s.path, kMaxSettingsBytes, text, error);
    if (read == engine::RegularFile::ReadResult::Failed)
        engine::Log::Error("GameSound: " + error + "; sound and music stay on");
    if (read == engine::RegularFile::ReadResult::Ok) {
        try {
            const nlohmann::json j = nlohmann::json::parse(text);
            if (!j.is_object()) throw std::runtime_error("not a JSON object");
            for (const char* key : {"sound", "music"}) {
                if (!j.contains(key)) continue;
                if (!j[key].is_boolean())
                    throw std::runtime_error(std::string("\"") + key + "\" is not true or false");
                (std::string(key) == "sound" ? s.sound : s.music) = j[key].get<bool>();
            }
        } catch (const std::exception& e) {
            // The keys are applied one by one, so an error can come after a switch has changed:
            // {"sound": false, "music": 3} has already turned sound off when "music" throws.
            // Resetting both keeps a bad file from being half applied.
            s.sound = s.music = true;
            engine::Log::Error("GameSound: " + s.path + ": " + e.what() + "; sound and music stay on");
        }
    }
    // Runs after a failed read too, so engine::Audio never keeps switches from an earlier load.
    Apply(s);
}

}  // namespace Client
