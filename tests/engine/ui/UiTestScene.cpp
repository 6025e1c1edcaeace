/*
 * Brings up an app with a single canvas for UI tests. The constructor sets the screen, registers
 * the modules, starts the harness and connects the emitter to the fixture's own world, whose pools
 * Count and NameAt read. Widget then adds image objects below the root or a given parent.
 */
#include "UiTestScene.h"

#include "engine/render/RenderModule.h"
#include "engine/render/RenderOptions.h"
#include "engine/render/Screen.h"

namespace gstest {

using namespace engine;

UiTestScene::UiTestScene(bool withRender) {
    Screen::SetSize(540, 960);
    if (withRender) {
        RenderOptions::Get().forceGraphics = true;
        EngineModules::Register(std::make_unique<RenderModule>());
    }
    EngineModules::Register(std::make_unique<UiModule>());
    harness = std::make_unique<TestHarness>();
    // Objects need the runtime that the harness keeps alive, so the canvas tree is built only
    // after it.
    root = GameObject::Create("Canvas");
    canvas = root->AddComponent<Canvas>();
    emitter = root->AddComponent<UiEventEmitter>();
    emitter->Connect(world);
}

GameObject* UiTestScene::Widget(const std::string& name, Vector2 centre, Vector2 size, GameObject* parent,
                                const std::string& widgetName) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetParent(&(parent ? parent : root)->transform(), false);
    auto* rt = o->AddComponent<RectTransform>();
    // Anchored at the parent's bottom-left so `centre` reads as canvas units on a full-screen parent.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = centre;
    rt->sizeDelta = size;
    o->AddComponent<Image>();
    if (!widgetName.empty()) o->AddComponent<WidgetName>()->widgetName = widgetName;
    return o;
}

}  // namespace gstest
