/*
 * Maps key names to KeyCode values and back through one table indexed by the enumerator's value.
 * Reading a name tries a single digit first, then the canonical table, then the aliases; writing a
 * name uses the canonical table alone. A new key therefore has to go into the enum and the table
 * at the same position.
 */
#include "engine/core/KeyCode.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

// Count stands after the last key, so its value is the number of names needed, "None" included.
constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

// clang-format off
// Indexed by KeyCode; must list every enumerator in order (checked below).
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Space", "Escape", "Return", "Tab", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "Minus", "Equals", "Comma", "Period", "Slash", "Backslash", "Semicolon", "Quote", "LeftBracket",
    "RightBracket", "BackQuote",
};
// A missing name would leave the last slot empty and stop the build here; one too many does not
// fit the array. Adding a key at the end of the enum means changing this literal too.
static_assert(kNames[kKeyCount - 1] == "BackQuote", "kNames is out of step with KeyCode");

struct Alias {
    std::string_view name;
    KeyCode key;
};

// Searched after kNames, so an alias equal to a canonical name would never be reached. Shift, Ctrl
// and Alt without a side mean the left key.
constexpr Alias kAliases[] = {
    {"Enter", KeyCode::Return},      {"Esc", KeyCode::Escape},        {"Left", KeyCode::LeftArrow},
    {"Right", KeyCode::RightArrow},  {"Up", KeyCode::UpArrow},        {"Down", KeyCode::DownArrow},
    {"Del", KeyCode::Delete},        {"Shift", KeyCode::LeftShift},   {"Ctrl", KeyCode::LeftControl},
    {"Control", KeyCode::LeftControl}, {"Alt", KeyCode::LeftAlt},     {" ", KeyCode::Space},
    {"-", KeyCode::Minus},           {"=", KeyCode::Equals},          {",", KeyCode::Comma},
    {".", KeyCode::Period},          {"/", KeyCode::Slash},           {"\\", KeyCode::Backslash},
    {";", KeyCode::Semicolon},       {"'", KeyCode::Quote},           {"[", KeyCode::LeftBracket},
    {"]", KeyCode::RightBracket},    {"`", KeyCode::BackQuote},
};
// clang-format on

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Equal length is required, so "F1" does not match "F12", and b[i] stays in range below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes; hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

KeyCode KeyCodeFromName(std::string_view name) {
    // Relies on Alpha0 to Alpha9 being consecutive: "9" gives Alpha0 + 9, which is Alpha9.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    for (int i = 1; i < kKeyCount; ++i) {
        if (SameIgnoringCase(name, kNames[i])) return static_cast<KeyCode>(i);
    }
    for (const Alias& alias : kAliases) {
        if (SameIgnoringCase(name, alias.name)) return alias.key;
    }
    return KeyCode::None;
}

std::string_view KeyCodeName(KeyCode key) {
    const int i = static_cast<int>(key);
    // KeyCode::Count itself is out of range and gives an empty view.
    return i >= 0 && i < kKeyCount ? kNames[i] : std::string_view{};
}

}  // namespace engine
