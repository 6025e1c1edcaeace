// The windowed platform: an SDL window with GL (Window.h), its events turned into engine Input,
// focus changes and quit requests. Touch drives the primary pointer; the mouse events SDL
// synthesises from touches are dropped so a tap counts once.
//
// Other modules that need raw SDL events (the immediate-mode GUI) add a hook; a hook returning
// true still lets the event reach Input (pointer capture is decided by the canvas, not here).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/app/Host.h"
#include "engine/app/Platform.h"

union SDL_Event;

namespace engine {

class Window;

class SdlPlatform final : public Platform {
public:
    SdlPlatform();
    ~SdlPlatform() override;
    bool Init(const AppSettings& settings, std::string& error) override;
    PlatformEvents PollEvents() override;
    void Present() override;
    void Shutdown() override;
    bool IsHeadless() const override { return false; }
    bool NeedsDisplay() const override { return !host::kBrowser; }  // the page is the display

    using EventHook = std::function<void(const SDL_Event&)>;
    static void AddEventHook(EventHook hook);
    static void ClearEventHooks();

private:
    std::unique_ptr<Window> _window;
};

// Registers --size/--screenshot and makes SdlPlatform the app's windowed platform.
void RegisterSdlPlatform();

}  // namespace engine
