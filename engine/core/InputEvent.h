// One thing the platform tells Input between frames: a pointer press, move or release, or a key
// going down or up. Scripts, recorders and the platform layer all speak in these.
#pragma once

#include "engine/core/KeyCode.h"
#include "engine/core/Math.h"

namespace engine {

struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };

    Kind kind = Kind::PointerMove;
    Vector2 position{0, 0};       // window pixels, origin bottom-left; pointer events only
    int button = 0;               // 0 primary (and touch), 1 secondary, 2 middle; down/up only
    KeyCode key = KeyCode::None;  // key events only

    bool IsPointer() const {
        return kind == Kind::PointerDown || kind == Kind::PointerMove || kind == Kind::PointerUp;
    }
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

}  // namespace engine
