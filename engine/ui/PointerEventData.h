// What a pointer event tells the behaviour that receives it (Behaviour::OnPointerClick).
#pragma once

#include "engine/core/Math.h"

namespace engine {

class GameObject;

struct PointerEventData {
    Vector2 position{0, 0};        // screen pixels, origin bottom-left
    Vector2 pressPosition{0, 0};   // where the press began
    Vector2 canvasPosition{0, 0};  // canvas units
    int button = 0;                // 0 primary (mouse left or touch)
    GameObject* target = nullptr;  // the object the event is delivered to (valid during the call)
};

}  // namespace engine
