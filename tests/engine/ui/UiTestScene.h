// A canvas built in code for the UI tests: 540 x 960 screen, reference 1080 x 1920 (scale 0.5).
#pragma once

#include <memory>
#include <string>

#include "engine/app/TestHarness.h"
#include "engine/ecs/World.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventEmitter.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/WidgetName.h"

namespace gstest {

struct UiTestScene {
    std::unique_ptr<engine::TestHarness> harness;
    engine::GameObject* root = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::UiEventEmitter* emitter = nullptr;
    engine::ecs::World world;

    // Modules must be registered before the harness starts the app.
    explicit UiTestScene(bool withRender = false);

    // A widget with an Image, centred at `centre` (canvas units) with `size`, under `parent`.
    engine::GameObject* Widget(const std::string& name, engine::Vector2 centre, engine::Vector2 size,
                               engine::GameObject* parent = nullptr, const std::string& widgetName = "");

    template <class E>
    int Count() {
        return world.GetPool<E>().Count();
    }
    template <class E>
    std::string NameAt(int i) {
        auto& pool = world.GetPool<E>();
        return pool.Get(pool.EntityAt(i)).widgetName;
    }
};

}  // namespace gstest
