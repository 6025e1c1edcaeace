// Audio: the process-wide sound front. Game code names a clip ("sword_hit" is
// assets/audio/sword_hit.wav) and this plays it on the mixer of the open device, or, headless and
// without a device, plays nothing. Either way it records what it played, so tests read the sounds
// a run would have made.
//
// Decisions:
// - Clips load on first use and stay cached for the process; a missing or malformed file is one
//   error line naming it, and the sound is skipped from then on.
// - Per frame at most kMaxStartsPerClip starts of one clip and kMaxStartsPerFrame starts overall:
//   fifty sword blows in one frame of a 200-unit battle are heard as two, not as a wall of noise.
//   The mixer's voice limit bounds what overlaps across frames.
// - Effects and music have their own switches. A switched-off bus records nothing; music keeps
//   its wanted track, so switching music back on resumes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class Mixer;

struct PlayedSound {
    std::string clip;    // clip name
    float gain = 1.0f;   // as started (before bus gains)
    bool music = false;  // a music track started (loops until replaced)
    long frame = 0;      // Time::FrameCount() when started
};

class Audio {
public:
    static constexpr int kMaxStartsPerClip = 2;
    static constexpr int kMaxStartsPerFrame = 6;
    static constexpr size_t kHistoryLimit = 512;

    // Starts an effect. Returns false when it was not started (switched off, over the per-frame
    // limits, zero gain, or a clip that cannot be loaded).
    static bool Play(std::string_view clip, float gain = 1.0f, float pan = 0.0f, float pitch = 1.0f);
    // Loops a music track (cross-fading from the current one); the same track again does nothing.
    static void PlayMusic(std::string_view clip, float fadeSeconds = 0.8f);
    static void StopMusic(float fadeSeconds = 0.5f);
    // The track asked for last ("" when none), whether or not music is switched on.
    static const std::string& WantedMusic();

    static void SetEffectsEnabled(bool on);
    static bool EffectsEnabled();
    static void SetMusicEnabled(bool on);
    static bool MusicEnabled();

    // What was started, oldest first (at most kHistoryLimit entries).
    static const std::vector<PlayedSound>& History();
    static int CountInHistory(std::string_view clip);
    static void ClearHistory();

    // The cached clip, loading it on first use; null (after one error line) when it cannot load.
    static const AudioClip* Clip(std::string_view name);

    // The device's mixer, set by the audio module while a device is open (null otherwise).
    static void AttachMixer(Mixer* mixer);
    static Mixer* AttachedMixer();

    // Forgets switches, history, wanted music and the cache (tests).
    static void Reset();
};

}  // namespace engine
