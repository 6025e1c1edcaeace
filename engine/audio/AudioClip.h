// AudioClip: a decoded sound, mono 16-bit samples at the file's own rate. Clips come from
// RIFF/WAVE files (PCM, 8 or 16 bits, mono or stereo; stereo is folded to mono, since the mixer
// pans every voice itself). A file that is not such a WAVE is an error naming the file and what
// was wrong, never a crash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;              // "sword_hit": the file name without folder and extension
    int sampleRate = 22050;        // frames per second of `samples`
    std::vector<int16_t> samples;  // mono
    float DurationSeconds() const {
        return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f;
    }
};

// Decodes a WAVE image held in memory. `what` names the source in error texts.
std::optional<AudioClip> DecodeWav(const std::vector<uint8_t>& bytes, const std::string& what,
                                   std::string& error);
// Reads and decodes a WAVE file; the clip's name is the file's stem.
std::optional<AudioClip> LoadWav(const std::filesystem::path& path, std::string& error);

}  // namespace engine
