// Scene: a set of root objects that are loaded and unloaded together. Kinds:
// - Loaded: read from assets/scenes/<name>.json by the SceneManager; replaced by the next load.
// - Persistent: the one scene that survives loads (DontDestroyOnLoad moves roots into it).
// - Dormant: holds a template's tree; nothing in it runs.
//
// Scene file: { "objects": [ <object entries as in Template.h> ], "settings": { ... } }.
// "settings" is free-form for modules (for example gravity or ambient light); each module reads
// the keys it knows in OnSceneLoaded and reports bad ones itself.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

class GameObject;

enum class SceneKind { Loaded, Persistent, Dormant };

class Scene {
public:
    Scene(std::string name, SceneKind kind);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return _name; }  // "tests/Hooks"; "" for an empty start scene
    const std::string& path() const { return _path; }  // "scenes/tests/Hooks.json" when from a file
    SceneKind kind() const { return _kind; }
    bool isLive() const { return _kind != SceneKind::Dormant; }
    // Roots in load / creation order.
    const std::vector<GameObject*>& rootObjects() const { return _roots; }
    int rootCount() const { return static_cast<int>(_roots.size()); }
    // The file's "settings" object (an empty object when absent).
    const nlohmann::json& settings() const;
    // Objects of the file that could not be created (each was logged as an error).
    int loadErrors() const { return _loadErrors; }

private:
    friend class SceneRuntime;
    friend class SceneManager;
    std::string _name;
    std::string _path;
    SceneKind _kind;
    std::vector<GameObject*> _roots;
    std::unique_ptr<nlohmann::json> _settings;
    int _loadErrors = 0;
};

}  // namespace engine
