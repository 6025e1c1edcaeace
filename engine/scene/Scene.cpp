#include "engine/scene/Scene.h"

#include <nlohmann/json.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneRuntime.h"

namespace engine {

Scene::Scene(std::string name, SceneKind kind)
    : _name(std::move(name)),
      _kind(kind),
      _settings(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}

// Live scenes are emptied (with hooks) by the SceneManager before they go; whatever is left here
// is freed without hooks.
Scene::~Scene() {
    while (!_roots.empty()) {
        GameObject* root = _roots.back();
        _kind = SceneKind::Dormant;
        SceneRuntime::DestroyObjectNow(*root);
        if (!_roots.empty() && _roots.back() == root) _roots.pop_back();  // never loop on a stuck object
    }
}

const nlohmann::json& Scene::settings() const {
    return *_settings;
}

}  // namespace engine
