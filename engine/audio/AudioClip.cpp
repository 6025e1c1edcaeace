/*
 * Decodes PCM WAV data into mono 16-bit samples. Loading reads the whole file into memory and
 * hands it to the decoder, which walks the chunks, notes the format and the sample data, checks
 * them and only then converts. A failure yields nullopt and an error text that begins with the
 * source's name.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

// Building the number from bytes works for any host byte order and alignment. The casts come
// before the shifts because a top byte of 128 or more shifted by 24 would overflow a signed int.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

std::optional<AudioClip> DecodeWav(const std::vector<uint8_t>& bytes, const std::string& what,
                                   std::string& error) {
    auto fail = [&](const std::string& why) -> std::optional<AudioClip> {
        error = what + ": " + why;
        return std::nullopt;
    };
    // The size test must come first, since the comparisons read up to byte 11.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    int channels = 0, rate = 0, bits = 0;
    bool haveFormat = false;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t at = 12;
    // A chunk header takes 8 bytes; a shorter tail is ignored.
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const size_t size = Le32(chunk + 4);
        const size_t body = at + 8;
        // Subtracting avoids the overflow that body + size could cause where size_t is 32 bits. In
        // a 100-byte file with the body at 44, 56 bytes remain, so a size of 57 fails.
        if (size > bytes.size() - body)
            return fail("chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) +
                        "' runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at byte 24 of the chunk, which is the 8-byte header plus
            // these 16.
            if (size < 16) return fail("format chunk too short");
            const uint16_t format = Le16(chunk + 8);
            if (format != 1) return fail("format " + std::to_string(format) + " is not PCM");
            channels = Le16(chunk + 10);
            rate = static_cast<int>(Le32(chunk + 12));
            bits = Le16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Points into the caller's bytes, without a copy. If there are several data chunks,
            // the last one counts.
            data = bytes.data() + body;
            dataSize = size;
        }
        // A chunk of 5 bytes is followed by one padding byte that its size does not include.
        // Chunks of other kinds are skipped here as well.
        at = body + size + (size & 1);  // chunks are padded to an even size
    }
    // Checked after the walk, so the format chunk may come before or after the data.
    if (!haveFormat) return fail("no format chunk");
    if (data == nullptr) return fail("no data chunk");
    if (channels < 1 || channels > 2) return fail(std::to_string(channels) + " channels (1 or 2 expected)");
    if (bits != 8 && bits != 16) return fail(std::to_string(bits) + " bits per sample (8 or 16 expected)");
    if (rate < 4000 || rate > 192000) return fail("sample rate " + std::to_string(rate) + " out of range");

    AudioClip clip;
    clip.sampleRate = rate;
    const size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
    // The channel and bit checks above keep frameBytes from being zero. An incomplete last frame
    // is dropped: 10 bytes of 16-bit stereo, at 4 per frame, give 2 frames. Empty data gives a
    // clip without samples.
    const size_t frames = dataSize / frameBytes;
    clip.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t* f = data + i * frameBytes;
        int sum = 0;
        // 8-bit samples are unsigned around 128, so 128 becomes 0, 255 becomes 32512 and 0 becomes
        // -32768. Stereo is averaged: 1000 and -3000 give -1000. The sum is an int, so two 16-bit
        // values cannot overflow it.
        for (int c = 0; c < channels; ++c)
            sum += bits == 16 ? static_cast<int16_t>(Le16(f + 2 * c)) : (static_cast<int>(f[c]) - 128) * 256;
        clip.samples[i] = static_cast<int16_t>(sum / channels);
    }
    return clip;
}

std::optional<AudioClip> LoadWav(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot open";
        return std::nullopt;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto clip = DecodeWav(bytes, path.string(), error);
    // The decoder leaves the name unset, so it is taken from the file name without folder or
    // extension: "audio/sword_hit.wav" gives "sword_hit".
    if (clip) clip->name = path.stem().string();
    return clip;
}

}  // namespace engine
