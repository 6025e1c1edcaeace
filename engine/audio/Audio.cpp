/*
 * Takes sound requests by clip name, applies the switches and per-frame limits, passes what
 * remains to the attached mixer and records it. One static State holds the clip cache, switches,
 * limits, history and wanted track, and has no lock. The mixer may be null: requests then go
 * through the same checks and are recorded without sound. Music keeps its wanted track apart from
 * its switch, so the track can be started again later.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

struct State {
    // The transparent comparator lets a string_view be looked up without building a string.
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;  // null: failed to load
    std::vector<PlayedSound> history;
    std::string wantedMusic;
    bool effects = true;
    bool music = true;
    Mixer* mixer = nullptr;
    long frame = -1;
    int startsThisFrame = 0;
    // Starts per clip this frame; at most kMaxStartsPerFrame clips, so the kept buffer never grows.
    std::vector<std::pair<const AudioClip*, int>> clipStartsThisFrame;
};

State& S() {
    static State s;
    return s;
}

// A full history loses its older half at once, so the remaining entries are not shifted on each
// new sound: at 512 the oldest 256 go, and the new entry makes 257.
void Record(PlayedSound entry) {
    auto& h = S().history;
    if (h.size() >= Audio::kHistoryLimit) h.erase(h.begin(), h.begin() + static_cast<long>(h.size() / 2));
    h.push_back(std::move(entry));
}

constexpr float kMusicGain = 0.45f;

}  // namespace

const AudioClip* Audio::Clip(std::string_view name) {
    State& s = S();
    if (auto it = s.clips.find(name); it != s.clips.end()) return it->second.get();
    std::string error;
    const auto path = Paths::AssetsRoot() / "audio" / (std::string(name) + ".wav");
    auto clip = LoadWav(path, error);
    if (!clip) Log::Error("Audio: " + error);
    // The slot is created even when loading failed. Its null pointer makes later calls return at
    // the lookup above, without reading the disk or logging again.
    auto& slot = s.clips[std::string(name)];
    if (clip) slot = std::make_unique<AudioClip>(std::move(*clip));
    return slot.get();
}

bool Audio::Play(std::string_view clip, float gain, float pan, float pitch) {
    State& s = S();
    // Written as a negated comparison so that a NaN gain is refused too.
    if (!s.effects || !(gain > 0.0f)) return false;
    const long frame = Time::FrameCount();
    // The counters are reset lazily, by the first request that gets this far in a new frame.
    if (frame != s.frame) {
        s.frame = frame;
        s.startsThisFrame = 0;
        s.clipStartsThisFrame.clear();
    }
    // Tested before the clip lookup, so a request over the frame's limit never loads a file.
    if (s.startsThisFrame >= kMaxStartsPerFrame) return false;
    const AudioClip* c = Clip(clip);
    if (c == nullptr) return false;
    auto it = std::find_if(s.clipStartsThisFrame.begin(), s.clipStartsThisFrame.end(),
                           [c](const auto& entry) { return entry.first == c; });
    // A refused start uses up nothing: a third "sword_hit" in one frame returns false and the
    // total stays at 2, leaving 4 starts for other clips.
    if (it != s.clipStartsThisFrame.end() && it->second >= kMaxStartsPerClip) return false;
    ++s.startsThisFrame;
    if (it == s.clipStartsThisFrame.end()) {
        // Each entry stands for at least one start, so kMaxStartsPerFrame bounds the list.
        // Clearing keeps the capacity, so this allocates only the first time.
        s.clipStartsThisFrame.reserve(size_t(kMaxStartsPerFrame));
        s.clipStartsThisFrame.emplace_back(c, 1);
    } else {
        ++it->second;
    }
    if (s.mixer != nullptr) s.mixer->Play(c, gain, pan, pitch);
    Record({std::string(clip), gain, false, frame});
    return true;
}

void Audio::PlayMusic(std::string_view clip, float fadeSeconds) {
    State& s = S();
    if (s.wantedMusic == clip) return;
    // Stored before the switch is tested, so a track asked for while music is off starts once it
    // is switched on.
    s.wantedMusic = std::string(clip);
    if (!s.music) return;
    const AudioClip* c = Clip(clip);
    if (c == nullptr) return;
    if (s.mixer != nullptr) s.mixer->PlayMusic(c, kMusicGain, fadeSeconds);
    Record({std::string(clip), kMusicGain, true, Time::FrameCount()});
}

void Audio::StopMusic(float fadeSeconds) {
    State& s = S();
    // Forgetting the track means that switching music off and on does not bring it back, and that
    // the same track can be asked for again.
    s.wantedMusic.clear();
    if (s.mixer != nullptr) s.mixer->StopMusic(fadeSeconds);
}

const std::string& Audio::WantedMusic() {
    return S().wantedMusic;
}

// Affects new starts only; effects already sounding are not stopped.
void Audio::SetEffectsEnabled(bool on) {
    S().effects = on;
}
bool Audio::EffectsEnabled() {
    return S().effects;
}

void Audio::SetMusicEnabled(bool on) {
    State& s = S();
    // Without this, switching on music that is already on would start the wanted track again and
    // record it twice.
    if (s.music == on) return;
    s.music = on;
    if (!on) {
        if (s.mixer != nullptr) s.mixer->StopMusic(0.3f);
        return;
    }
    // PlayMusic returns early when the name equals the wanted track, so that is cleared first. The
    // copy keeps the name alive for the call.
    const std::string wanted = s.wantedMusic;
    s.wantedMusic.clear();
    if (!wanted.empty()) PlayMusic(wanted, 0.5f);
}
bool Audio::MusicEnabled() {
    return S().music;
}

const std::vector<PlayedSound>& Audio::History() {
    return S().history;
}

// Counts music starts as well as effects, and only entries still kept in the history.
int Audio::CountInHistory(std::string_view clip) {
    int n = 0;
    for (const PlayedSound& p : S().history) n += p.clip == clip;
    return n;
}

void Audio::ClearHistory() {
    S().history.clear();
}

// The mixer is not owned here, so whoever attached it must pass null before destroying it.
void Audio::AttachMixer(Mixer* mixer) {
    S().mixer = mixer;
}
Mixer* Audio::AttachedMixer() {
    return S().mixer;
}

void Audio::Reset() {
    State& s = S();
    Mixer* mixer = s.mixer;
    s = State{};
    s.mixer = mixer;
    if (mixer != nullptr) mixer->StopAll();
}

}  // namespace engine
