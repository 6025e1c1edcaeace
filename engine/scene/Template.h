// Templates: object trees loaded from a file and kept outside every live scene, to be copied into
// a scene by Instantiate. A template's objects are dormant (no hooks, unseen by modules and by
// Find), so a template can be instantiated any number of times in any state.
//
// File format (a template file and each entry of a scene's "objects" list):
//   { "name": "Enemy", "id": "root", "layer": 8, "tag": "Enemy", "active": true,
//     "transform": { "position": [0,0,0], "rotation": [0,90,0], "scale": [1,1,1] },
//     "components": [ { "type": "Mover", "id": "mover", "enabled": true, "speed": 3, "target": "head" } ],
//     "children": [ { "name": "Head", "id": "head" },
//                   { "template": "templates/hat.json", "name": "Hat", "transform": {...} } ] }
// Every key is optional (defaults: name "GameObject", layer 0, untagged, active, identity
// transform, no components, no children). Ids are local to the file. A child entry with "template" nests
// another template file; it may override name, id, layer, tag, active and transform, and add "components" and
// "children" of its own.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Assets.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

class Template {
public:
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    const std::string& path() const { return _path; }  // "" for templates built in code
    GameObject& root() const { return *_root; }
    int objectCount() const { return _objectCount; }

    // A template from a JSON value (the loader of the "template" asset kind uses this).
    static std::shared_ptr<Template> FromJson(const nlohmann::json& root, LoadContext& ctx);
    // A template holding a copy of `original` (and its subtree), like a prefab made from an object.
    static std::shared_ptr<Template> FromObject(const GameObject& original);

private:
    friend class SceneRuntime;
    Template();
    std::string _path;
    std::unique_ptr<Scene> _holder;  // dormant scene owning the tree
    GameObject* _root = nullptr;
    int _objectCount = 0;
};

// Copies the template into the scene of `parent` (or the active scene when null) and returns the
// new root. The template root's local position/rotation/scale become the copy's local values under
// `parent`. References between objects of the tree point to the copies; references to objects
// outside the tree are kept. Awake/OnEnable run for the whole copy before this returns.
GameObject* Instantiate(const Template& source, Transform* parent = nullptr);
// The same, placed at a world position and rotation.
GameObject* Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Copies a live (or template) object and its subtree, the same way.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

inline GameObject* Instantiate(const AssetRef<Template>& source, Transform* parent = nullptr) {
    return source ? Instantiate(*source, parent) : nullptr;
}
inline GameObject* Instantiate(const AssetRef<Template>& source, const Vector3& position,
                               const Quaternion& rotation, Transform* parent = nullptr) {
    return source ? Instantiate(*source, position, rotation, parent) : nullptr;
}

}  // namespace engine
