// The audio module: opens the default SDL audio device in windowed play and, at the end of every
// frame, mixes just enough stereo frames on the main thread to keep the device queue ~80 ms
// ahead (SDL_QueueAudio: no callback thread, no locks). Headless runs, or a machine without an
// audio device, open nothing: Audio then records sounds without playing them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/scene/EngineModule.h"

namespace engine {

class AudioModule final : public EngineModule {
public:
    static constexpr int kRate = 44100;
    static constexpr float kQueueAheadSeconds = 0.08f;

    AudioModule();
    ~AudioModule() override;
    std::string_view Name() const override { return "audio"; }

    void Startup() override;
    void EndFrame() override;
    void Shutdown() override;
    // While the app is suspended the device is paused: what is queued plays on after the return.
    void OnSuspend(bool suspended) override;

    bool hasDevice() const { return _device != 0; }
    bool suspended() const { return _suspended; }
    Mixer& mixer() { return *_mixer; }

private:
    uint32_t _device = 0;
    bool _ownsSubsystem = false;
    bool _suspended = false;
    std::unique_ptr<Mixer> _mixer;
    std::vector<int16_t> _buffer;
};

// Registers the module (once; later calls do nothing).
void RegisterAudioModule();

}  // namespace engine
