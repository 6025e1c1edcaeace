#pragma once
// Event components posted by the UI (see UiEmitter). Each lives on an entity of its own, carries
// the name of the widget that raised it, and is a one-frame component removed at the end of the
// pipeline (InjectUi registers the removals). Positions and deltas are in canvas pixels, in the
// canvas's own convention.

#include <string>

#include "engine/ecs/detail/TypeList.h"

namespace engine::ecs {

struct UiVec2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct UiBeginDragEvent {
    std::string widgetName;
    UiVec2 position;  // pointer
    UiVec2 delta;     // pointer movement since the previous drag event
};
struct UiDragEvent {
    std::string widgetName;
    UiVec2 position;
    UiVec2 delta;
};
struct UiEndDragEvent {
    std::string widgetName;
    UiVec2 position;
    UiVec2 delta;
};
struct UiDropEvent {
    std::string widgetName;  // the widget dropped on
    UiVec2 position;
};
struct UiClickEvent {
    std::string widgetName;
    UiVec2 position;
};
struct UiPointerDownEvent {
    std::string widgetName;
    UiVec2 position;
};
struct UiPointerUpEvent {
    std::string widgetName;
    UiVec2 position;
};
struct UiPointerEnterEvent {
    std::string widgetName;
    UiVec2 position;
};
struct UiPointerExitEvent {
    std::string widgetName;
    UiVec2 position;
};
struct UiScrollViewChangeEvent {
    std::string widgetName;
    float value = 0.0f;  // normalised scroll position, 0..1
};
struct UiSliderChangeEvent {
    std::string widgetName;
    float value = 0.0f;  // slider value, in the slider's own range
};
struct UiDropdownChangeEvent {
    std::string widgetName;
    int value = 0;  // index of the selected option
};
struct UiTextInputChangeEvent {
    std::string widgetName;
    std::string value;  // text after the change
};
struct UiTextInputEndEvent {
    std::string widgetName;
    std::string value;  // text when editing ended
};

// Every UI event type, in the order their removal steps run at the end of the pipeline.
using UiEventTypes = detail::TypeList<UiBeginDragEvent, UiDragEvent, UiEndDragEvent, UiDropEvent,
                                      UiClickEvent, UiPointerDownEvent, UiPointerUpEvent, UiPointerEnterEvent,
                                      UiPointerExitEvent, UiScrollViewChangeEvent, UiSliderChangeEvent,
                                      UiDropdownChangeEvent, UiTextInputChangeEvent, UiTextInputEndEvent>;

template <class T>
concept UiEvent = UiEventTypes::Contains<T>;

}  // namespace engine::ecs
