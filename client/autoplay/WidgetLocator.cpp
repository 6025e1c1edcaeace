/*
 * Translates between widget names and screen points. Find proposes points from a widget's
 * rectangle and confirms each one through NameAt, so both directions rest on the same UI hit test.
 * Nothing is cached: an answer holds only for the layout at the time of the call.
 */
#include "client/autoplay/WidgetLocator.h"

#include <cmath>

#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/WidgetName.h"

namespace Client {

std::string_view WidgetLocator::NameAt(engine::Vector2 screen) {
    auto* ui = engine::EngineModules::Get<engine::UiModule>();
    if (ui == nullptr) return {};
    engine::GameObject* hit = ui->HitTest(screen);
    if (hit == nullptr) return {};
    const engine::WidgetName* named = hit->GetComponentInParent<engine::WidgetName>();
    // The view doesn't own its characters; copy the name to keep it beyond the widget's lifetime.
    return named != nullptr ? std::string_view(named->widgetName) : std::string_view();
}

bool WidgetLocator::Settled(engine::Vector2 screen) {
    auto* ui = engine::EngineModules::Get<engine::UiModule>();
    return ui != nullptr && ui->TakesPressAt(screen);
}

std::optional<engine::Vector2> WidgetLocator::Find(std::string_view name) {
    for (engine::WidgetName* widget : engine::FindObjectsOfType<engine::WidgetName>()) {
        // Names may repeat: when one bearer yields no point, the search moves on to the next.
        if (widget->widgetName != name) continue;
        const engine::RectTransform* rect = widget->GetComponentInParent<engine::RectTransform>();
        const engine::Canvas* canvas = widget->GetComponentInParent<engine::Canvas>();
        if (rect == nullptr || canvas == nullptr) continue;
        const engine::UiRect r = rect->rect();
        // The centre first, then a few inner points, in case a decoration covers the centre.
        static constexpr float kSpots[][2] = {{0.5f, 0.5f}, {0.3f, 0.5f},   {0.7f, 0.5f},  {0.5f, 0.3f},
                                              {0.5f, 0.7f}, {0.25f, 0.25f}, {0.75f, 0.75f}};
        for (const auto& spot : kSpots) {
            // With min (100, 40) and size (200, 80), spot {0.3, 0.5} gives (160, 80).
            const engine::Vector2 canvasPoint = r.min + r.size * engine::Vector2(spot[0], spot[1]);
            engine::Vector2 screen = canvas->CanvasToScreen(canvasPoint);
            // Rounded before the test, so the pixel checked is exactly the pixel returned.
            screen = engine::Vector2(std::round(screen.x), std::round(screen.y));
            if (NameAt(screen) == name) return screen;
        }
    }
    return std::nullopt;
}

}  // namespace Client
