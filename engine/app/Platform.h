// Platform layer: where a frame's events come from and where it is shown. The app owns one
// platform for the run: the headless one (no window; time from the clock or --fixed-dt) or the
// windowed one that the render module provides through App::SetWindowedPlatformFactory.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AppSettings;

// What one poll of platform events reported besides input.
struct PlatformEvents {
    bool quitRequested = false;  // window closed, SIGINT, ...
    std::vector<bool> focus;     // each focus change of this frame in order; true = gained
    // Each change of whether the player can see the game, in order: false when the window was
    // minimised or hidden, true when it was restored or shown again.
    std::vector<bool> visible;
};

class Platform {
public:
    virtual ~Platform() = default;
    // False (with `error`) when it cannot start: the app exits with status 1.
    virtual bool Init(const AppSettings& settings, std::string& error) = 0;
    // Step 1: feed this frame's events into Input (after Input::BeginFrame) and report the rest.
    virtual PlatformEvents PollEvents() = 0;
    // After the render step: show the frame (swap buffers). Headless: nothing.
    virtual void Present() {}
    virtual void Shutdown() {}
    virtual bool IsHeadless() const = 0;
    // Whether Init needs a display server (a real window): the app then checks that the
    // environment names one before Init, so a missing display is an error, not a hidden window.
    virtual bool NeedsDisplay() const { return false; }
    // Whether the frame cap may sleep on the real clock (the app never sleeps under --fixed-dt).
    virtual bool WantsFrameCap() const { return true; }
};

// No window, no events: the app's input comes from --input scripts only.
class HeadlessPlatform final : public Platform {
public:
    bool Init(const AppSettings&, std::string&) override { return true; }
    PlatformEvents PollEvents() override { return {}; }
    bool IsHeadless() const override { return true; }
};

}  // namespace engine
