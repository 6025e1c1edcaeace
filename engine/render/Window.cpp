/*
 * Brings up SDL video, a window and a GL context as one unit, and allows one such window at a
 * time. Create returns a window whose context is already current, and the caller owns it. The
 * file-level pointer does not own the window; it is set when creation succeeds and cleared by the
 * destructor.
 */
#include "engine/render/Window.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "engine/render/Gl.h"

namespace engine {

namespace {
Window* g_current = nullptr;
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    if (g_current) {
        if (error) *error = "a window already exists";
        return nullptr;
    }
    // SDL picks its video driver during init, so this must come first; the 0 keeps a value already
    // set.
    if (options.offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = std::string("SDL video init failed: ") + SDL_GetError();
        return nullptr;
    }
    // Context attributes apply to windows created afterwards, so they are set before
    // SDL_CreateWindow.
    gl::RequestContext();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    std::unique_ptr<Window> w(new Window());
    w->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, flags);
    if (!w->_window) {
        if (error) *error = std::string("cannot create window: ") + SDL_GetError();
        return nullptr;
    }
    w->_context = SDL_GL_CreateContext(w->_window);
    if (!w->_context) {
        if (error)
            *error = std::string("cannot create an ") + gl::ContextName() + " context: " + SDL_GetError();
        SDL_DestroyWindow(w->_window);
        w->_window = nullptr;
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->_window, w->_context);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    // Returning here destroys w, whose destructor frees the context and window. g_current is still
    // null, so Create can be tried again.
    if (!gl::CheckContext(error)) return nullptr;
    g_current = w.get();
    return w;
}

Window::~Window() {
    if (g_current == this) g_current = nullptr;
    // The context goes before the window it was created for.
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
}

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return h;
}

void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(_window, title.c_str());
}

void Window::Swap() {
    SDL_GL_SwapWindow(_window);
}

Window* Window::Current() {
    return g_current;
}

}  // namespace engine
