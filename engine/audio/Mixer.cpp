/*
 * Mixes mono clips into interleaved 16-bit stereo. Play and PlayMusic only fill in a voice; sound
 * is made when Mix walks the voices in small blocks, has MixVoice add each into _sum, then limits
 * and converts the sum. A voice with a null clip is free, and MixVoice frees those that end or
 * fade out. Voices hold bare clip pointers, so a clip must outlive its playing.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr int kBlock = 64;  // frames per limiter decision
}

Mixer::Mixer(int outputRate, int effectVoices) : _rate(std::max(8000, outputRate)) {
    // Effect voices come first and music voices last; the loops and the bus choice in Mix rely on
    // this order. At least one effect voice exists, so Play can always find a slot to take.
    _voices.resize(static_cast<size_t>(std::max(1, effectVoices)) + kMusicVoices);
    _sum.resize(2 * kBlock);
}

int Mixer::Play(const AudioClip* clip, float gain, float pan, float pitch) {
    if (clip == nullptr || clip->samples.empty()) return -1;
    const int n = effectVoiceCount();
    int slot = -1;
    for (int i = 0; i < n; ++i)
        if (_voices[i].clip == nullptr) {
            slot = i;
            break;
        }
    if (slot < 0) {  // all busy: take the one that has played longest
        slot = 0;
        for (int i = 1; i < n; ++i)
            if (_voices[i].started < _voices[slot].started) slot = i;
    }
    Voice& v = _voices[slot];
    v = Voice{};
    v.clip = clip;
    pitch = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.25f, 4.0f);
    // Step is in 1/65536ths of a clip sample per output frame: a 22050 Hz clip at 44100 Hz and
    // pitch 1 gives 32768, half a sample.
    v.step = static_cast<uint32_t>(65536.0 * clip->sampleRate / _rate * pitch);
    gain = std::max(0.0f, std::isfinite(gain) ? gain : 0.0f);
    pan = std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f);
    // Constant-power pan.
    const float angle = (pan + 1.0f) * 0.25f * 3.14159265f;
    // The factor, the square root of 2, makes a centred sound play at exactly `gain` on both sides
    // (0.7071 * 1.4142 = 1); hard left gives 1.414 and 0.
    v.left = gain * std::cos(angle) * 1.41421356f;
    v.right = gain * std::sin(angle) * 1.41421356f;
    v.started = ++_counter;
    return slot;
}

void Mixer::PlayMusic(const AudioClip* clip, float gain, float fadeSeconds) {
    const int first = effectVoiceCount();
    // A track already playing or fading in carries on untouched, but one that is fading out is
    // started again from its beginning.
    for (int i = first; i < first + kMusicVoices; ++i)
        if (_voices[i].clip == clip && _voices[i].fadeTarget > 0) return;
    // Fades the old track out while the new one fades in. It comes before the empty check, so an
    // empty clip still ends the old track.
    StopMusic(fadeSeconds);
    if (clip == nullptr || clip->samples.empty()) return;
    // A free music voice, or the quieter of the two.
    int slot = first;
    for (int i = first; i < first + kMusicVoices; ++i)
        if (_voices[i].clip == nullptr || _voices[i].fade < _voices[slot].fade) slot = i;
    Voice& v = _voices[slot];
    v = Voice{};
    v.clip = clip;
    v.loop = true;
    v.step = static_cast<uint32_t>(65536.0 * clip->sampleRate / _rate);
    v.left = v.right = std::max(0.0f, gain);
    const float frames = std::max(1.0f, fadeSeconds * static_cast<float>(_rate));
    v.fade = fadeSeconds > 0 ? 0.0f : 1.0f;
    v.fadeTarget = 1.0f;
    v.fadeStep = 1.0f / frames;
    v.started = ++_counter;
}

void Mixer::StopMusic(float fadeSeconds) {
    const int first = effectVoiceCount();
    const float frames = std::max(1.0f, fadeSeconds * static_cast<float>(_rate));
    for (int i = first; i < first + kMusicVoices; ++i) {
        Voice& v = _voices[i];
        if (v.clip == nullptr) continue;
        if (fadeSeconds <= 0) {
            v.clip = nullptr;
            continue;
        }
        // The clip stays set so the voice is still mixed while it fades; MixVoice frees it at
        // zero.
        v.fadeTarget = 0.0f;
        v.fadeStep = 1.0f / frames;
    }
}

const AudioClip* Mixer::currentMusic() const {
    const int first = effectVoiceCount();
    for (int i = first; i < first + kMusicVoices; ++i)
        if (_voices[i].clip != nullptr && _voices[i].fadeTarget > 0) return _voices[i].clip;
    return nullptr;
}

void Mixer::StopAll() {
    for (Voice& v : _voices) v.clip = nullptr;
}

void Mixer::SetBusGain(AudioBus bus, float gain) {
    _busGain[static_cast<int>(bus)] = std::clamp(std::isfinite(gain) ? gain : 0.0f, 0.0f, 4.0f);
}

int Mixer::ActiveEffectVoices() const {
    int n = 0;
    for (int i = 0; i < effectVoiceCount(); ++i) n += _voices[i].clip != nullptr;
    return n;
}

bool Mixer::MusicPlaying() const {
    return currentMusic() != nullptr;
}

void Mixer::MixVoice(Voice& v, float busGain, int frames) {
    const AudioClip& clip = *v.clip;
    const int16_t* s = clip.samples.data();
    // Needs 64 bits: 65536 samples shifted by 16 already overflow 32.
    const uint64_t length = static_cast<uint64_t>(clip.samples.size()) << 16;
    const float scale = busGain / 32768.0f;
    float* out = _sum.data();
    for (int f = 0; f < frames; ++f) {
        if (v.pos >= length) {
            if (!v.loop) {
                v.clip = nullptr;
                return;
            }
            // Subtracting, rather than setting to 0, keeps the overshoot past the end, so the loop
            // point does not shift the timing.
            v.pos -= length;
        }
        const size_t i = static_cast<size_t>(v.pos >> 16);
        // The low 16 bits are the fraction between two samples: position 98304 is 1.5, halfway
        // from sample 1 to sample 2.
        const float t = static_cast<float>(v.pos & 0xFFFF) * (1.0f / 65536.0f);
        // At the last sample a loop blends into the first one and a one-shot into itself, so
        // nothing past the end is read.
        const size_t j = i + 1 < clip.samples.size() ? i + 1 : (v.loop ? 0 : i);
        float x =
            (static_cast<float>(s[i]) + (static_cast<float>(s[j]) - static_cast<float>(s[i])) * t) * scale;
        if (v.fade != v.fadeTarget) {
            // The min and max land exactly on the target, which lets the inequality test above end
            // the fade.
            v.fade = v.fade < v.fadeTarget ? std::min(v.fadeTarget, v.fade + v.fadeStep)
                                           : std::max(v.fadeTarget, v.fade - v.fadeStep);
        }
        x *= v.fade;
        out[2 * f] += x * v.left;
        out[2 * f + 1] += x * v.right;
        v.pos += v.step;
    }
    // Both tests are needed: a voice about to fade in is also at 0, but its target is 1.
    if (v.fade <= 0.0f && v.fadeTarget <= 0.0f) v.clip = nullptr;
}

void Mixer::Mix(int16_t* out, int frames) {
    const int effects = effectVoiceCount();
    // At 44100 Hz this is 64 / 8820, about 0.0073 per block.
    const float release = 1.0f / (0.2f * static_cast<float>(_rate) / kBlock);  // back to 1 in ~0.2 s
    while (frames > 0) {
        const int n = std::min(frames, kBlock);
        std::fill(_sum.begin(), _sum.begin() + 2 * n, 0.0f);
        for (int i = 0; i < static_cast<int>(_voices.size()); ++i) {
            Voice& v = _voices[i];
            if (v.clip == nullptr) continue;
            MixVoice(v, _busGain[i < effects ? 0 : 1], n);
        }
        float peak = 0.0f;
        for (int k = 0; k < 2 * n; ++k) peak = std::max(peak, std::fabs(_sum[k]));
        peak *= _master;
        const float fit = peak > 0.98f ? 0.98f / peak : 1.0f;
        // Gain drops at once but recovers slowly: a peak of 1.96 halves it for this very block,
        // and the way back from 0.5 takes about 69 blocks, or 0.1 s. It never exceeds `fit`, so
        // recovery cannot cause clipping.
        _limiter = fit < _limiter ? fit : std::min(fit, std::min(1.0f, _limiter + release));
        const float g = _master * _limiter;
        for (int k = 0; k < 2 * n; ++k) {
            const float y = std::clamp(_sum[k] * g, -1.0f, 1.0f);
            out[k] = static_cast<int16_t>(std::lrint(y * 32767.0f));
        }
        out += 2 * n;
        frames -= n;
    }
}

}  // namespace engine
