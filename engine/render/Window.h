// The SDL window and its GL context: OpenGL 3.3 core, or OpenGL ES 3.0 in the browser (engine/render/Gl.h).
//
// Decisions:
// - Offscreen rendering uses SDL's "offscreen" video driver, which gives a real GL context through
//   EGL without a display server; `offscreen` selects it unless SDL_VIDEODRIVER already names one.
// - The window is portrait 540 x 960 by default and resizable; the drawable size is what the
//   renderer uses (it can differ from the window size on high-density screens).
// - Vsync is asked for when `vsync` is set; failing to get it is not an error (the app loop's
//   frame cap still limits the rate).
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct WindowOptions {
    int width = 540;   // pixels
    int height = 960;  // pixels
    std::string title = "gatesling";
    bool resizable = true;
    bool hidden = false;     // no visible window (tests, screenshots)
    bool offscreen = false;  // use SDL's offscreen driver (no display needed)
    bool vsync = true;
};

class Window {
public:
    // Null with `error` set when SDL or the GL context cannot be brought up.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return _window; }
    void* glContext() const { return _context; }
    int drawableWidth() const;
    int drawableHeight() const;
    void SetTitle(const std::string& title);
    void Swap();

    // The window currently alive, if any (one per process).
    static Window* Current();

private:
    Window() = default;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
};

}  // namespace engine
