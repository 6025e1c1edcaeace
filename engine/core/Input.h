// Pointer and keyboard input for one frame. Platform events (SDL in a window, or a scripted
// source in tests, bots and replays) are fed in between frames; game code reads the state of the
// current frame. Touch drives the same primary pointer as mouse button 0.
//
// Screen positions are pixels of the window with the origin at the bottom-left corner, +Y up, so
// "Mouse Y" is positive when the pointer moves up. The axes "Mouse X"/"Mouse Y" give the pointer
// movement since the last frame at 0.1 axis units per pixel.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Space, Escape, Return, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Minus, Equals, Comma, Period, Slash, Backslash, Semicolon, Quote, LeftBracket, RightBracket, BackQuote,
    Count
};

// "F1", "Space", "9" (or "Alpha9"), "A", "Escape", ...; KeyCode::None for an unknown name.
KeyCode KeyCodeFromName(std::string_view name);
std::string_view KeyCodeName(KeyCode key);

class Input {
public:
    static constexpr float kAxisPerPixel = 0.1f;

    static bool GetMouseButtonDown(int button);  // pressed this frame
    static bool GetMouseButton(int button);      // held
    static bool GetMouseButtonUp(int button);    // released this frame
    static Vector2 MousePosition();              // pixels, origin bottom-left
    static float GetAxis(std::string_view name); // "Mouse X", "Mouse Y"; 0 for any other name
    static bool GetKeyDown(KeyCode key);         // went down this frame
    static bool GetKey(KeyCode key);             // held
    static bool GetKeyUp(KeyCode key);           // went up this frame
    static bool AnyKeyDown();

    // ---- fed by the platform layer or a scripted source ---------------------------------------
    // Ends the previous frame's edges (down/up this frame, axis deltas); call before feeding a frame.
    static void BeginFrame();
    static void PointerDown(Vector2 position, int button = 0);
    static void PointerMove(Vector2 position);
    static void PointerUp(Vector2 position, int button = 0);
    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);
    static void Reset();  // everything released, no edges
};

}  // namespace engine
