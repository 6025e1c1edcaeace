/*
 * Follows sound from file bytes to output: WAVE data is decoded to 16-bit mono clips, clips are
 * mixed as effect voices and music into interleaved stereo, and a static front starts them by name
 * and keeps a history. The decoder and mixer tests build most of their input in memory. Mixer time
 * passes only through Mix calls, so at 44100 Hz a block of 44100 frames is one second. The front
 * keeps its state between calls, so its fixture resets it around each test, and its limits depend
 * on the frame count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// ---- WAVE decoding ------------------------------------------------------------------------------
std::vector<uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<uint8_t>& data,
                         bool withData = true) {
    std::vector<uint8_t> b;
    auto put32 = [&](uint32_t v) {
        // Lowest byte first, as RIFF requires: 22050 is 0x5622 and is written as 22 56 00 00.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    // The overall size is left at zero. The tests expect such files to decode, so the decoder must
    // not depend on it.
    put32(0);
    tag("WAVE");
    tag("fmt ");
    // Size of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
    put32(16);
    put16(static_cast<uint16_t>(format));
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame. For 8-bit stereo at 11025 Hz these are 22050 and 2.
    put32(static_cast<uint32_t>(rate * channels * bits / 8));
    put16(static_cast<uint16_t>(channels * bits / 8));
    put16(static_cast<uint16_t>(bits));
    // Without this part the file ends after the format chunk, which gives the "no data chunk"
    // case.
    if (withData) {
        tag("data");
        put32(static_cast<uint32_t>(data.size()));
        b.insert(b.end(), data.begin(), data.end());
    }
    return b;
}

TEST(AudioClipTest, DecodesPcmAndFoldsStereoToMono) {
    std::string error;
    // 16-bit mono: 1000, -1000.
    auto mono = DecodeWav(Wav(1, 1, 22050, 16, {0xE8, 0x03, 0x18, 0xFC}), "mono.wav", error);
    ASSERT_TRUE(mono) << error;
    EXPECT_EQ(mono->sampleRate, 22050);
    // The bytes E8 03 read as 0x03E8 = 1000; 18 FC read as 0xFC18 = 64536, which is -1000 as a
    // signed 16-bit value.
    EXPECT_EQ(mono->samples, (std::vector<int16_t>{1000, -1000}));
    // 8-bit stereo: (255, 1) averages to about zero; (128, 128) is silence.
    auto stereo = DecodeWav(Wav(1, 2, 11025, 8, {255, 1, 128, 128}), "stereo.wav", error);
    ASSERT_TRUE(stereo) << error;
    // 8-bit WAVE samples are unsigned around 128, so 255 and 1 stand for +127 and -127 and cancel
    // out.
    EXPECT_EQ(stereo->samples, (std::vector<int16_t>{0, 0}));
    // Length counts frames, not single values: four bytes of 8-bit stereo are two frames.
    EXPECT_NEAR(stereo->DurationSeconds(), 2.0f / 11025.0f, 1e-7);
}

TEST(AudioClipTest, MalformedFilesAreErrorsNamingTheFileAndTheFault) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* fault;
    };
    std::vector<uint8_t> truncated = Wav(1, 1, 22050, 16, {1, 2, 3, 4});
    // The data chunk still announces four bytes, but only two are left.
    truncated.resize(truncated.size() - 2);
    // Each built file has one fault and is otherwise well formed, so the message can be tied to
    // that fault.
    const Case cases[] = {
        {{'h', 'e', 'l', 'l', 'o'}, "not a RIFF/WAVE file"},
        {Wav(3, 1, 22050, 32, {0, 0, 0, 0}), "is not PCM"},
        {Wav(1, 1, 22050, 16, {}, false), "no data chunk"},
        {Wav(1, 6, 22050, 16, {0, 0}), "channels"},
        {Wav(1, 1, 22050, 24, {0, 0, 0}), "bits per sample"},
        {Wav(1, 1, 100, 16, {0, 0}), "sample rate"},
        {truncated, "runs past the end"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(DecodeWav(c.bytes, "bad.wav", error));
        EXPECT_NE(error.find("bad.wav"), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(LoadWav("/nonexistent/x.wav", error));
    EXPECT_NE(error.find("/nonexistent/x.wav: cannot open"), std::string::npos);
}

// ---- mixer --------------------------------------------------------------------------------------
AudioClip Square(int frames, int16_t level, int rate = 44100) {
    // The wave starts at -level and flips every 50 frames, so 100 frames make a full period. Both
    // halves have the same size, which lets Peak read the level directly.
    AudioClip c;
    c.sampleRate = rate;
    c.samples.resize(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        c.samples[static_cast<size_t>(i)] = (i / 50) % 2 ? level : static_cast<int16_t>(-level);
    return c;
}

int Peak(const std::vector<int16_t>& s) {
    int p = 0;
    // Widened to int before abs, because 32768, the size of the lowest sample, does not fit in 16
    // bits.
    for (int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

TEST(MixerTest, VoiceLimitTakesTheOldestVoiceAndClipsEndOnTheirOwn) {
    Mixer mixer(44100, 4);
    AudioClip longClip = Square(44100, 1000);
    AudioClip shortClip = Square(100, 1000);
    std::vector<int> slots;
    // These clips last a second, far longer than the block mixed below, so none of them ends by
    // itself here.
    for (int i = 0; i < 4; ++i) slots.push_back(mixer.Play(&longClip, 1.0f));
    EXPECT_EQ(mixer.ActiveEffectVoices(), 4);
    // Full: the fifth start takes the first voice, the sixth the second.
    EXPECT_EQ(mixer.Play(&shortClip, 1.0f), slots[0]);
    EXPECT_EQ(mixer.Play(&shortClip, 1.0f), slots[1]);
    EXPECT_EQ(mixer.ActiveEffectVoices(), 4);
    std::vector<int16_t> out(2 * 256);
    mixer.Mix(out.data(), 256);  // the two short clips (100 frames) are done
    // The two long clips that were not replaced remain.
    EXPECT_EQ(mixer.ActiveEffectVoices(), 2);
    EXPECT_EQ(mixer.Play(nullptr, 1.0f), -1);
    AudioClip empty;
    // With nothing to play, a start returns -1 instead of a slot.
    EXPECT_EQ(mixer.Play(&empty, 1.0f), -1);
}

TEST(MixerTest, ManyLoudVoicesDuckInsteadOfClipping) {
    Mixer mixer(44100, 12);
    AudioClip loud = Square(44100, 30000);
    // Forty starts compete for twelve voices, and the pan cycles through -1, 0 and 1. The waves
    // run in step, so their levels add up far beyond the 16-bit range.
    for (int i = 0; i < 40; ++i) mixer.Play(&loud, 1.0f, (i % 3) - 1.0f);
    std::vector<int16_t> out(2 * 4096);
    mixer.Mix(out.data(), 4096);
    // The ceiling is 0.98 * 32767 = 32111 after truncation, plus one for rounding.
    EXPECT_LE(Peak(out), static_cast<int>(0.98f * 32767) + 1);
    EXPECT_GT(Peak(out), 20000);  // ducked, not silenced
    EXPECT_LT(mixer.limiterGain(), 0.2f);

    // A lone quiet voice afterwards is not held down: the limiter recovers.
    mixer.StopAll();
    AudioClip quiet = Square(44100, 3000);
    mixer.Play(&quiet, 1.0f);
    // The gain climbs back over time, so three blocks, 12288 frames or about 0.28 s, are mixed
    // before it is checked.
    mixer.Mix(out.data(), 4096);
    mixer.Mix(out.data(), 4096);
    mixer.Mix(out.data(), 4096);
    EXPECT_FLOAT_EQ(mixer.limiterGain(), 1.0f);
}

TEST(MixerTest, PanResampleAndBusGains) {
    Mixer mixer(44100, 4);
    AudioClip half = Square(22050, 10000, 22050);  // half the output rate: lasts twice the frames
    mixer.Play(&half, 1.0f, -1.0f);                // hard left
    std::vector<int16_t> out(2 * 1000);
    mixer.Mix(out.data(), 1000);
    int left = 0, right = 0;
    for (int i = 0; i < 1000; ++i) {
        // Left samples sit at even positions and right ones at odd positions.
        left = std::max(left, std::abs(static_cast<int>(out[2 * i])));
        right = std::max(right, std::abs(static_cast<int>(out[2 * i + 1])));
    }
    EXPECT_GT(left, 5000);
    EXPECT_EQ(right, 0);
    // 22050 frames at 22050 Hz take 44100 output frames.
    for (int k = 0; k < 43; ++k) mixer.Mix(out.data(), 1000);
    // So far 1000 + 43 * 1000 = 44000 frames are mixed, 100 short of the clip's end. The next
    // block passes it.
    EXPECT_EQ(mixer.ActiveEffectVoices(), 1);
    mixer.Mix(out.data(), 1000);
    EXPECT_EQ(mixer.ActiveEffectVoices(), 0);

    mixer.SetBusGain(AudioBus::Effects, 0.0f);
    mixer.Play(&half, 1.0f);
    mixer.Mix(out.data(), 1000);
    EXPECT_EQ(Peak(out), 0);
    EXPECT_EQ(mixer.ActiveEffectVoices(), 1);  // muted, still running
}

TEST(MixerTest, MusicLoopsAndCrossFadesWithoutTakingEffectVoices) {
    Mixer mixer(44100, 2);
    AudioClip a = Square(4410, 8000);
    AudioClip b = Square(4410, 8000);
    mixer.PlayMusic(&a, 1.0f, 0.0f);
    mixer.PlayMusic(&a, 1.0f, 0.0f);  // same track: nothing changes
    EXPECT_EQ(mixer.currentMusic(), &a);
    // One second of stereo output, two values per frame.
    std::vector<int16_t> out(2 * 44100);
    mixer.Mix(out.data(), 44100);  // ten times the clip's length: it loops
    EXPECT_TRUE(mixer.MusicPlaying());
    // The last 200 values are 100 frames, a full period of the wave. Sound this late means that
    // the track started over.
    EXPECT_GT(Peak({out.end() - 200, out.end()}), 1000);
    EXPECT_EQ(mixer.ActiveEffectVoices(), 0);

    mixer.PlayMusic(&b, 1.0f, 0.5f);
    // The new track counts as current at once, while the old one has yet to fade out.
    EXPECT_EQ(mixer.currentMusic(), &b);
    mixer.Mix(out.data(), 44100);  // the fade (0.5 s) is over: only b is left
    EXPECT_EQ(mixer.currentMusic(), &b);
    mixer.StopMusic(0.1f);
    mixer.Mix(out.data(), 44100);
    EXPECT_FALSE(mixer.MusicPlaying());
    // The fade takes 0.1 s, or 4410 frames, so the last 1000 frames of the block must be silent.
    EXPECT_EQ(Peak({out.end() - 2000, out.end()}), 0);
}

// ---- the front ----------------------------------------------------------------------------------
class AudioFrontTest : public ::testing::Test {
protected:
    void SetUp() override {
        Audio::Reset();
        Time::Reset(true);
        Log::AddSink(&log);
    }
    void TearDown() override {
        // The sink belongs to the fixture, so it is taken off the log before it is destroyed.
        Log::RemoveSink(&log);
        Audio::Reset();
    }
    // Moves the frame count on by one, which opens a new allowance of starts.
    void NextFrame() {
        Time::BeginFrame(0.016);
        Time::EndFrame();
    }
    CaptureSink log;
};

TEST_F(AudioFrontTest, RecordsWhatItPlaysWithinThePerFrameLimits) {
    // Every shipped clip loads.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(GATESLING_ASSETS_DIR) / "audio"))
        EXPECT_NE(Audio::Clip(entry.path().stem().string()), nullptr) << entry.path();

    int started = 0;
    for (int i = 0; i < 50; ++i) started += Audio::Play("sword_hit");
    // Play returns whether the clip started, so the sum counts accepted starts. Repeats within one
    // frame stop at the limit per clip.
    EXPECT_EQ(started, Audio::kMaxStartsPerClip);
    const char* others[] = {"death", "coin", "arrow_thud", "door_hit", "click", "win"};
    for (const char* c : others) started += Audio::Play(c);
    // The six other clips are all different, so what stops them is the limit for the whole frame.
    EXPECT_EQ(started, Audio::kMaxStartsPerFrame);
    NextFrame();
    EXPECT_TRUE(Audio::Play("sword_hit"));
    // Two starts from the first frame and one from the second; the refused ones leave no entry.
    EXPECT_EQ(Audio::CountInHistory("sword_hit"), 3);
    EXPECT_EQ(Audio::History().back().frame, 1);
    // A start at zero volume is refused, although this frame still has room.
    EXPECT_FALSE(Audio::Play("coin", 0.0f));
}

TEST_F(AudioFrontTest, SwitchesSilenceTheirBusAndMusicResumes) {
    Audio::SetEffectsEnabled(false);
    EXPECT_FALSE(Audio::Play("coin"));
    Audio::SetMusicEnabled(false);
    Audio::PlayMusic("music_lobby");
    EXPECT_TRUE(Audio::History().empty());
    // The wish is kept while music is off, though nothing has started or been recorded.
    EXPECT_EQ(Audio::WantedMusic(), "music_lobby");
    Audio::SetMusicEnabled(true);
    // Switching music on starts the remembered track without a new PlayMusic call, and only then
    // is it recorded.
    ASSERT_EQ(Audio::History().size(), 1u);
    EXPECT_TRUE(Audio::History()[0].music);
    EXPECT_EQ(Audio::History()[0].clip, "music_lobby");
    Audio::PlayMusic("music_lobby");  // already playing
    EXPECT_EQ(Audio::History().size(), 1u);
}

TEST_F(AudioFrontTest, MissingClipIsOneErrorNamingTheFile) {
    EXPECT_FALSE(Audio::Play("no_such_sound"));
    NextFrame();
    // Asked again in a new frame, so the limits per frame cannot be what keeps the second error
    // away.
    EXPECT_FALSE(Audio::Play("no_such_sound"));
    EXPECT_EQ(log.Count("audio/no_such_sound.wav: cannot open"), 1);
}

}  // namespace
}  // namespace engine
