// UiEventEmitter: put it on a canvas to post that canvas's pointer events into an ECS world as
// UI event components (engine/ecs/ui): pointer-down on press, pointer-up on release, click on a
// release over the widget that was pressed (exactly one per click), enter and exit as the pointer
// moves between widgets, and begin-drag / drag / end-drag once the pointer moved more than
// kDragThreshold pixels while pressed. Each event carries the widget's WidgetName.
//
// The game connects it to its pipeline with engine::ecs::InjectUi(systems, emitter).
#pragma once

#include "engine/ecs/ui/UiEmitter.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class UiEventEmitter final : public Behaviour, public ecs::UiEmitter {
public:
    static constexpr float kDragThreshold = 10.0f;  // screen pixels
};

}  // namespace engine
