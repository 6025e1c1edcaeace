// Main-thread cost of the audio module per frame: mixing one 60 Hz frame's worth of samples
// (735 stereo frames at 44.1 kHz) with every voice busy, as in a crowded battle, plus the front's
// per-frame start bookkeeping for a burst of requests over the limits.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Time.h"

namespace {

engine::AudioClip Tone(float seconds, float freq, int rate = 22050) {
    engine::AudioClip c;
    c.sampleRate = rate;
    c.samples.resize(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < c.samples.size(); ++i)
        c.samples[i] =
            static_cast<int16_t>(20000 * std::sin(6.2831853 * freq * static_cast<double>(i) / rate));
    return c;
}

void BM_MixOneFrameAllVoicesBusy(benchmark::State& state) {
    engine::Mixer mixer(44100, static_cast<int>(state.range(0)));
    engine::AudioClip effect = Tone(30.0f, 440.0f);
    engine::AudioClip music = Tone(30.0f, 110.0f);
    auto fill = [&] {
        for (int i = mixer.ActiveEffectVoices(); i < mixer.effectVoiceCount(); ++i)
            mixer.Play(&effect, 1.0f, 0.3f * (i % 5 - 2), 1.0f + 0.01f * i);
    };
    fill();
    mixer.PlayMusic(&music, 0.5f, 0.0f);
    std::vector<int16_t> out(2 * 735);
    for (auto _ : state) {
        if (mixer.ActiveEffectVoices() < mixer.effectVoiceCount()) {  // keep every voice busy
            state.PauseTiming();
            fill();
            state.ResumeTiming();
        }
        mixer.Mix(out.data(), 735);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = mixer.ActiveEffectVoices() + 1;
}
BENCHMARK(BM_MixOneFrameAllVoicesBusy)->Arg(engine::Mixer::kDefaultVoices)->Unit(benchmark::kMicrosecond);

// 60 sound requests in one frame (a 200-unit melee): the front admits six and drops the rest.
void BM_FrontBurstOfRequests(benchmark::State& state) {
    engine::Audio::Reset();
    engine::Time::Reset(true);
    engine::Audio::Clip("sword_hit");  // cached before timing
    const char* names[] = {"sword_hit", "spear_hit", "death", "arrow_thud"};
    for (auto _ : state) {
        engine::Time::BeginFrame(0.016);
        for (int i = 0; i < 60; ++i) engine::Audio::Play(names[i % 4]);
        engine::Time::EndFrame();
        engine::Audio::ClearHistory();
    }
}
BENCHMARK(BM_FrontBurstOfRequests)->Unit(benchmark::kMicrosecond);

}  // namespace
