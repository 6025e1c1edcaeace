// Mixer: adds the playing voices into interleaved stereo 16-bit frames. Standard library only, so
// it is tested and benchmarked without a device.
//
// Decisions:
// - A fixed number of effect voices (kDefaultVoices). A sound started while all are busy takes
//   the voice that has played longest, so a crowded battle keeps its newest hits and the sum of
//   voices stays bounded.
// - Music has voices of its own (two, so one track fades out while the next fades in) and never
//   takes an effect voice.
// - Each bus (effects, music) has a gain; a bus at gain 0 still advances its voices, so switching
//   music back on resumes the loop in time.
// - After the sum, a peak limiter: when a block would exceed full scale the gain drops at once to
//   fit and recovers over ~0.2 s, so many loud voices duck instead of clipping.
// - Voices resample with a 16.16 fixed-point step (clip rate / output rate x pitch) and linear
//   interpolation. Clips are held by pointer: a clip must outlive every voice that plays it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class AudioBus { Effects = 0, Music = 1 };

class Mixer {
public:
    static constexpr int kDefaultVoices = 12;
    static constexpr int kMusicVoices = 2;

    explicit Mixer(int outputRate = 44100, int effectVoices = kDefaultVoices);

    int outputRate() const { return _rate; }
    int effectVoiceCount() const { return static_cast<int>(_voices.size()) - kMusicVoices; }

    // Starts an effect. gain >= 0 (1 = as recorded), pan in [-1, 1] (left..right), pitch > 0.
    // Returns the voice index used, or -1 when the clip is empty.
    int Play(const AudioClip* clip, float gain, float pan = 0.0f, float pitch = 1.0f);
    // Starts a looping music track; the one playing fades out over `fadeSeconds` while this one
    // fades in. Playing the track that is already playing does nothing.
    void PlayMusic(const AudioClip* clip, float gain, float fadeSeconds);
    void StopMusic(float fadeSeconds);
    const AudioClip* currentMusic() const;
    void StopAll();

    void SetBusGain(AudioBus bus, float gain);
    float BusGain(AudioBus bus) const { return _busGain[static_cast<int>(bus)]; }
    void SetMasterGain(float gain) { _master = gain; }

    // Writes `frames` stereo frames (2 x frames samples) to `out`, replacing what was there.
    void Mix(int16_t* out, int frames);

    int ActiveEffectVoices() const;
    bool MusicPlaying() const;
    float limiterGain() const { return _limiter; }

private:
    struct Voice {
        const AudioClip* clip = nullptr;
        uint64_t pos = 0;           // 16.16 fixed point, in clip frames
        uint32_t step = 0;          // 16.16 fixed point
        float left = 0, right = 0;  // gains after panning
        float fade = 1.0f;          // current fade factor (music)
        float fadeTarget = 1.0f;
        float fadeStep = 0.0f;  // per output frame
        bool loop = false;
        uint64_t started = 0;  // start order, for stealing the oldest
    };
    void MixVoice(Voice& v, float busGain, int frames);

    int _rate;
    std::vector<Voice> _voices;  // effects first, then the music voices
    std::vector<float> _sum;     // 2 x frames scratch
    float _busGain[2] = {1.0f, 1.0f};
    float _master = 0.8f;
    float _limiter = 1.0f;
    uint64_t _counter = 0;
};

}  // namespace engine
