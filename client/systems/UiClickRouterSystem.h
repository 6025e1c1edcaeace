// UiClickRouterSystem: acts on the clicks of the widgets that open windows of their own: the
// settings screen ("lobby.settings") and the debug window ("debug_window_open"). Every settings
// click opens one more settings behaviour, even over an open screen (each closes itself); the
// debug window opens only while none is open.
//
// The debug window is created through a factory that the debug module installs
// (SetDebugWindowFactory): the click path does not depend on that module, and a build without it
// logs that there is no window to open.
#pragma once

#include <functional>
#include <string_view>

#include "client/config/SceneData.h"
#include "client/view/CanvasView.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Canvas.h"

namespace Client {

// What the debug window is initialised with.
struct DebugWindowContext {
    const CameraConfig* cameraConfig = nullptr;
    engine::ecs::World* world = nullptr;
    engine::Canvas* canvas = nullptr;  // the canvas of the UI root
    SceneData* sceneData = nullptr;
};

class UiClickRouterSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr std::string_view kSettingsWidget = "lobby.settings";
    static constexpr std::string_view kDebugWindowWidget = "debug_window_open";

    // Adds the debug window to `host` (a new, empty object) and initialises it; returns it, or null
    // when it could not be made.
    using DebugWindowFactory =
        std::function<engine::Behaviour*(engine::GameObject& host, const DebugWindowContext&)>;
    static void SetDebugWindowFactory(DebugWindowFactory factory);

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_clickFilter);
        v(_canvasView);
        v(_sceneData);
    }
    void Run() override;

    // The open debug window, if any (null once it has closed itself).
    engine::Behaviour* debugWindow() const { return _debugWindow.get(); }

private:
    void OpenSettings();
    void OpenDebugWindow();

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<engine::ecs::UiClickEvent>>* _clickFilter = nullptr;
    CanvasView* _canvasView = nullptr;
    SceneData* _sceneData = nullptr;
    engine::Ref<engine::Behaviour> _debugWindow;
};

}  // namespace Client
