// Keyboard keys by what is printed on them (US layout), and their names in scripts and options.
#pragma once

#include <string_view>

namespace engine {

// clang-format off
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
// clang-format on

// "F1", "Space", "9" (or "Alpha9"), "A", "Escape", ...; KeyCode::None for an unknown name.
// Matching ignores case and also takes a few common aliases ("Enter", "Esc", "Up", "-", "/", ...).
KeyCode KeyCodeFromName(std::string_view name);
// The canonical name ("A", "Alpha9", "F1", "LeftArrow", ...), which KeyCodeFromName reads back;
// "None" for KeyCode::None and "" for anything out of range.
std::string_view KeyCodeName(KeyCode key);

}  // namespace engine
