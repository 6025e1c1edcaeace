/*
 * Matches each click's widget name against two known names and ignores the rest. The settings
 * behaviour is created here directly, while the debug window comes from a shared factory that must
 * be installed before the click.
 */
#include "client/systems/UiClickRouterSystem.h"

#include <utility>

#include "client/view/SettingsScreenBehaviour.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace Client {

namespace {
UiClickRouterSystem::DebugWindowFactory& Factory() {
    // A function-local static is built on first use, so a factory can be installed even during
    // static initialisation.
    static UiClickRouterSystem::DebugWindowFactory factory;
    return factory;
}
}  // namespace

void UiClickRouterSystem::SetDebugWindowFactory(DebugWindowFactory factory) {
    Factory() = std::move(factory);
}

void UiClickRouterSystem::Run() {
    for (auto e : *_clickFilter) {
        const std::string& widget = _clickFilter->Get1(e).widgetName;
        if (widget == kSettingsWidget)
            OpenSettings();
        else if (widget == kDebugWindowWidget)
            OpenDebugWindow();
    }
}

void UiClickRouterSystem::OpenSettings() {
    engine::GameObject* host = engine::GameObject::Create("SettingsScreenBehaviour");
    host->AddComponent<SettingsScreenBehaviour>()->Init(_canvasView->settingsScreen.get(), _world);
}

void UiClickRouterSystem::OpenDebugWindow() {
    if (_debugWindow) return;
    if (!Factory()) {
        engine::Log::Warning("UiClickRouterSystem: this build has no debug window");
        return;
    }
    engine::GameObject* host = engine::GameObject::Create("GameDebugWindow");
    const DebugWindowContext context{&_sceneData->cameraConfig, _world,
                                     _canvasView->GetComponent<engine::Canvas>(), _sceneData};
    engine::Behaviour* window = Factory()(*host, context);
    if (window == nullptr) {
        engine::Log::Error("UiClickRouterSystem: the debug window could not be made");
        // The host was created before the factory ran, so a failed attempt must remove it or an
        // empty object would stay behind.
        engine::Destroy(host);
        return;
    }
    _debugWindow = window;
}

}  // namespace Client
