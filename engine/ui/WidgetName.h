// WidgetName: the name a widget's UI events carry into the ECS world ("lobby.start",
// "win.next"). Events of a widget take the name from its own object or the nearest ancestor that
// has one; widgets without any name post no ECS events (their behaviours still get clicks).
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Reflection.h"

namespace engine {

class WidgetName final : public Component {
public:
    std::string widgetName;  // "name" in files

    template <class V>
    void Reflect(V& v) {
        v("name", widgetName);
    }
};

}  // namespace engine
