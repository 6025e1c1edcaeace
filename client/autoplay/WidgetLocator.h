// WidgetLocator: where on screen a player would tap to press a named widget ("lobby.start",
// "win.next"), found the way the UI itself routes the pointer: a point of the widget's rect that
// the UI module's hit test gives back to the same widget. A widget that is hidden, covered or not
// clickable has no such point.
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/Math.h"

namespace Client {

struct WidgetLocator {
    // A window pixel (origin bottom-left) that presses `name`, or nothing.
    static std::optional<engine::Vector2> Find(std::string_view name);
    // The widget name a press at `screen` would carry, or "" for none.
    static std::string_view NameAt(engine::Vector2 screen);
    // Whether a press at `screen` would count now: the widget there has been shown long enough
    // and the tap would not carry on a burst begun before it appeared (UiModule::TakesPressAt). A
    // person waits that long for a new screen before tapping it.
    static bool Settled(engine::Vector2 screen);
};

}  // namespace Client
