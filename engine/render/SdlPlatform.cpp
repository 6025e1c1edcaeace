/*
 * Runs the app in an SDL window: it opens the window, drains SDL's event queue on each poll and
 * swaps buffers. Key, mouse and touch events go straight into Input, while quit, focus and
 * visibility changes go back to the caller in a PlatformEvents. Init has to succeed first, because
 * polling and presenting do nothing without a window. Screen is kept at the drawable size, both at
 * Init and after size changes.
 */
#include "engine/render/SdlPlatform.h"

#include <SDL2/SDL.h>

#include "engine/app/App.h"
#include "engine/core/Input.h"
#include "engine/render/RenderOptions.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"

namespace engine {

namespace {

// Built on first use, so a hook can be added before a platform exists; all SdlPlatform objects
// share it.
std::vector<SdlPlatform::EventHook>& Hooks() {
    static std::vector<SdlPlatform::EventHook> hooks;
    return hooks;
}

// The range tests add the key's offset to the first KeyCode of its block, so letters, digits and
// F1 to F12 must each stay consecutive in KeyCode. SDLK_c, for example, is SDLK_a + 2 and becomes
// KeyCode::A + 2. Unmapped keys give None, which PollEvents drops.
KeyCode ToKeyCode(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_INSERT:
            return KeyCode::Insert;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_MINUS:
            return KeyCode::Minus;
        case SDLK_EQUALS:
            return KeyCode::Equals;
        case SDLK_COMMA:
            return KeyCode::Comma;
        case SDLK_PERIOD:
            return KeyCode::Period;
        case SDLK_SLASH:
            return KeyCode::Slash;
        case SDLK_BACKSLASH:
            return KeyCode::Backslash;
        case SDLK_SEMICOLON:
            return KeyCode::Semicolon;
        case SDLK_QUOTE:
            return KeyCode::Quote;
        case SDLK_LEFTBRACKET:
            return KeyCode::LeftBracket;
        case SDLK_RIGHTBRACKET:
            return KeyCode::RightBracket;
        case SDLK_BACKQUOTE:
            return KeyCode::BackQuote;
        default:
            return KeyCode::None;
    }
}

// SDL numbers the buttons left 1, middle 2, right 3, but Input gets left 0, right 1, middle 2.
// Other buttons give -1, which callers must filter out.
int ToButton(Uint8 b) {
    return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1;
}

}  // namespace

SdlPlatform::SdlPlatform() = default;
SdlPlatform::~SdlPlatform() {
    Shutdown();
}

// The requested size comes from RenderOptions, not from the settings argument. Screen is set from
// the drawable once the window exists, since that can differ from the request. On failure _window
// stays null.
bool SdlPlatform::Init(const AppSettings&, std::string& error) {
    WindowOptions o;
    o.width = RenderOptions::Get().width;
    o.height = RenderOptions::Get().height;
    _window = Window::Create(o, &error);
    if (!_window) return false;
    Screen::SetSize(_window->drawableWidth(), _window->drawableHeight());
    return true;
}

PlatformEvents SdlPlatform::PollEvents() {
    PlatformEvents out;
    if (!_window) return out;
    // Input is in drawable pixels; SDL reports window coordinates, which differ on dense screens.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window->sdl(), &ww, &wh);
    // Drawable pixels per window unit; the max avoids dividing by zero. A 540 x 960 window with a
    // 1080 x 1920 drawable gives 2 on both axes.
    const float sx = static_cast<float>(_window->drawableWidth()) / static_cast<float>(std::max(ww, 1));
    const float sy = static_cast<float>(_window->drawableHeight()) / static_cast<float>(std::max(wh, 1));
    const float h = static_cast<float>(_window->drawableHeight());
    // SDL's y grows downwards and the result's y grows upwards, hence the subtraction from h. With
    // a scale of 2 and h = 1920, (100, 200) becomes (200, 1520).
    auto mouse = [&](int x, int y) {
        return Vector2(static_cast<float>(x) * sx, h - static_cast<float>(y) * sy);
    };
    // SDL gives touch positions as fractions of the window, so sx and sy play no part. On a 1080 x
    // 1920 drawable, (0.5, 0.25) becomes (540, 1440).
    auto finger = [&](float x, float y) {
        return Vector2(x * static_cast<float>(_window->drawableWidth()), h - y * h);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Hooks see each event before the switch, even types it ignores. A hook must not add or
        // clear hooks, as that would change the vector during this loop.
        for (auto& hook : Hooks()) hook(e);
        switch (e.type) {
            case SDL_QUIT:
                out.quitRequested = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                    e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    out.focus.push_back(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                           e.window.event == SDL_WINDOWEVENT_HIDDEN) {
                    out.visible.push_back(false);  // the app suspends (App::SetSuspended)
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                           e.window.event == SDL_WINDOWEVENT_SHOWN ||
                           e.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
                    out.visible.push_back(true);
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    Screen::SetSize(_window->drawableWidth(), _window->drawableHeight());
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && ToButton(e.button.button) >= 0)
                    Input::PointerDown(mouse(e.button.x, e.button.y), ToButton(e.button.button));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && ToButton(e.button.button) >= 0)
                    Input::PointerUp(mouse(e.button.x, e.button.y), ToButton(e.button.button));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) Input::PointerMove(mouse(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
                Input::PointerDown(finger(e.tfinger.x, e.tfinger.y), 0);
                break;
            case SDL_FINGERMOTION:
                Input::PointerMove(finger(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                Input::PointerUp(finger(e.tfinger.x, e.tfinger.y), 0);
                break;
            case SDL_KEYDOWN:
                // SDL repeats this event while a key is held; skipping repeats gives one KeyDown
                // per press.
                if (!e.key.repeat)
                    if (KeyCode k = ToKeyCode(e.key.keysym.sym); k != KeyCode::None) Input::KeyDown(k);
                break;
            case SDL_KEYUP:
                if (KeyCode k = ToKeyCode(e.key.keysym.sym); k != KeyCode::None) Input::KeyUp(k);
                break;
            default:
                break;
        }
    }
    return out;
}

void SdlPlatform::Present() {
    if (_window) _window->Swap();
}

// Destroying the window also deletes its GL context, so GL objects should be released earlier. A
// second call, such as the destructor's, finds null and does nothing.
void SdlPlatform::Shutdown() {
    _window.reset();
}

void SdlPlatform::AddEventHook(EventHook hook) {
    Hooks().push_back(std::move(hook));
}
void SdlPlatform::ClearEventHooks() {
    Hooks().clear();
}

void RegisterSdlPlatform() {
    RegisterRenderOptions();
    App::SetWindowedPlatformFactory([] { return std::make_unique<SdlPlatform>(); });
}

}  // namespace engine
