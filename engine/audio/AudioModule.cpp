/*
 * Feeds the SDL audio device from the main thread. Startup opens the device and attaches the mixer
 * to Audio, EndFrame tops up the device's queue with mixed sound, and Shutdown undoes Startup. A
 * _device of 0 means silent: the other methods then leave SDL alone.
 */
#include "engine/audio/AudioModule.h"

#include <SDL.h>

#include <algorithm>

#include "engine/app/App.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace engine {

AudioModule::AudioModule() : _mixer(std::make_unique<Mixer>(kRate)) {}

AudioModule::~AudioModule() {
    Shutdown();
}

void AudioModule::Startup() {
    if (_device != 0) return;
    const App* app = App::Current();
    if (app == nullptr || app->settings().headless) return;  // silent: sounds are only recorded
    // SDL audio may already be running; _ownsSubsystem records that this module started it, and
    // only then does the module quit it.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("AudioModule: no audio (") + SDL_GetError() + "), running silent");
            return;
        }
        _ownsSubsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = nullptr;  // queued from the main thread
    SDL_AudioSpec have{};
    // The last 0 allows no format changes: SDL converts for the hardware, so the mixer can count
    // on kRate, stereo and 16 bits.
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (_device == 0) {
        Log::Warning(std::string("AudioModule: no audio device (") + SDL_GetError() + "), running silent");
        if (_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _ownsSubsystem = false;
        return;
    }
    _buffer.resize(static_cast<size_t>(2 * kRate * kQueueAheadSeconds * 2));
    Audio::AttachMixer(_mixer.get());
    SDL_PauseAudioDevice(_device, 0);
}

void AudioModule::EndFrame() {
    if (_device == 0) return;
    const int bytesPerFrame = 2 * static_cast<int>(sizeof(int16_t));
    const int queued = static_cast<int>(SDL_GetQueuedAudioSize(_device)) / bytesPerFrame;
    const int target = static_cast<int>(kRate * kQueueAheadSeconds);
    // At 44100 Hz the target is 3528 frames, so with 3000 still queued 528 are mixed. The buffer
    // bound keeps Mix inside _buffer.
    const int frames = std::min(target - queued, static_cast<int>(_buffer.size() / 2));
    if (frames <= 0) return;
    _mixer->Mix(_buffer.data(), frames);
    SDL_QueueAudio(_device, _buffer.data(), static_cast<uint32_t>(frames * bytesPerFrame));
}

void AudioModule::OnSuspend(bool suspended) {
    _suspended = suspended;
    if (_device != 0) SDL_PauseAudioDevice(_device, suspended ? 1 : 0);
}

void AudioModule::Shutdown() {
    if (_device == 0) return;
    // Detached before the device closes, so that Audio is not left with a pointer to a mixer about
    // to be destroyed.
    Audio::AttachMixer(nullptr);
    SDL_CloseAudioDevice(_device);
    _device = 0;
    if (_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _ownsSubsystem = false;
}

void RegisterAudioModule() {
    if (EngineModules::Get<AudioModule>() != nullptr) return;
    EngineModules::Register(std::make_unique<AudioModule>());
}

}  // namespace engine
