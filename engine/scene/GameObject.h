// GameObject: a named node of a scene with a layer, an optional tag, an active flag, a Transform
// and a list of components.
//
// Life cycle, in short (details in Behaviour.h):
// - Objects are created with GameObject::Create, by loading a scene, or by Instantiate (Template.h).
//   They belong to exactly one Scene: the one of their root. Objects in a Template's tree are
//   dormant: none of their hooks ever run and no module hears of them.
// - activeInHierarchy = activeSelf of the object and of every ancestor. Becoming active runs Awake
//   (first time only) and OnEnable on enabled behaviours; becoming inactive runs OnDisable and
//   stops the behaviours' coroutines.
// - Destroy is deferred to the end of the frame (Object.h); a destroyed object's Refs turn null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;

// Casts a component to T, as dynamic_cast does. A dynamic_cast between classes whose type
// information lives in different shared libraries compares type names on its way up the
// hierarchy, so a miss costs string compares; the answer for one concrete type never changes, so
// it is remembered per (concrete type, T) as the pointer adjustment in a small open-addressing
// table. Main thread only, like every component lookup.
template <class T>
T* ComponentCast(Component* c);

namespace detail {
template <class T>
struct ComponentCastCache {
    static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = kNotA;
    };
    static inline std::vector<Entry> table;
    static inline size_t used = 0;

    static size_t Slot(const std::type_info* type, size_t mask) {
        return (reinterpret_cast<uintptr_t>(type) >> 4) * 0x9e3779b97f4a7c15ull >> 20 & mask;
    }
    static Entry* Find(const std::type_info* type) {
        if (table.empty()) return nullptr;
        const size_t mask = table.size() - 1;
        for (size_t i = Slot(type, mask);; i = (i + 1) & mask) {
            if (table[i].type == type) return &table[i];
            if (table[i].type == nullptr) return nullptr;
        }
    }
    static void Insert(const std::type_info* type, std::ptrdiff_t offset) {
        if ((used + 1) * 2 > table.size()) {
            std::vector<Entry> old = std::move(table);
            table.assign(old.empty() ? 32 : old.size() * 2, Entry{});
            used = 0;
            for (const Entry& e : old)
                if (e.type) Insert(e.type, e.offset);
        }
        const size_t mask = table.size() - 1;
        size_t i = Slot(type, mask);
        while (table[i].type != nullptr) i = (i + 1) & mask;
        table[i] = Entry{type, offset};
        ++used;
    }
};
}  // namespace detail

template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Component>) {
        return c;
    } else {
        if (c == nullptr) return nullptr;
        using Cache = detail::ComponentCastCache<std::remove_cv_t<T>>;
        const std::type_info* type = &typeid(*c);
        if (const auto* e = Cache::Find(type))
            return e->offset == Cache::kNotA ? nullptr
                                             : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e->offset);
        T* t = dynamic_cast<T*>(c);
        Cache::Insert(type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : Cache::kNotA);
        return t;
    }
}

class GameObject final : public Object {
public:
    // A new empty object (with its Transform) at the root of `scene`, by default the active scene.
    static GameObject* Create(std::string name = "GameObject", Scene* scene = nullptr);
    ~GameObject() override;

    const std::string& name() const override { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    int layer() const { return _layer; }
    void SetLayer(int layer);                        // 0..31; out of range is an error and is ignored
    const std::string& tag() const { return _tag; }  // empty: untagged
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    Transform& transform() const { return *_transform; }
    Scene* scene() const { return _scene; }
    // In the scene that survives scene loads (DontDestroyOnLoad).
    bool isPersistent() const;

    // ---- components ----------------------------------------------------------------------------
    // Adds a new T. On a live, active object its Awake and (when enabled) OnEnable run before this
    // returns; Start runs before its first Update. Adding a second Transform is refused.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        static_assert(!std::is_same_v<T, Transform>, "every GameObject already has a Transform");
        auto owned = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    // Adds a component by its registered type name (Reflection.h); null (and an error) when unknown.
    Component* AddComponent(std::string_view typeName);

    // First component that is a T (base classes match too, in component order); null when none.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    // Calls visit(T&) for each component that is a T, in order, without building a list. The
    // components present when the visit starts are the ones visited: a component added by a call
    // is not (destroys are deferred, so none goes away meanwhile).
    template <class T, class F>
    void ForEachComponent(F&& visit) const {
        const size_t count = _components.size();
        for (size_t i = 0; i < count && i < _components.size(); ++i)
            if (auto* t = ComponentCast<T>(_components[i].get())) visit(*t);
    }
    // This object first, then the children depth-first in child order. Inactive objects are
    // skipped (with their subtree) unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : _transform->children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // The same walk as GetComponentsInChildren, calling visit(T&) instead of building a list. The
    // visit must not add or remove objects of the walked tree.
    template <class T, class F>
    void ForEachComponentInChildren(F&& visit, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return;
        ForEachComponent<T>(visit);
        for (Transform* child : _transform->children())
            child->gameObject().ForEachComponentInChildren<T>(visit, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    // This object first, then each ancestor up to the root.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = _transform; t != nullptr; t = t->parent())
            if (T* found = t->gameObject().GetComponent<T>()) return found;
        return nullptr;
    }
    // All components in order; the Transform is always first.
    std::vector<Component*> components() const;
    int componentCount() const { return static_cast<int>(_components.size()); }

    // ---- finding -------------------------------------------------------------------------------
    // First active object with this name in the loaded and persistent scenes (roots first, then
    // depth-first); a path "a/b" looks up root "a" and its descendant "b". Null when none.
    static GameObject* Find(std::string_view nameOrPath);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class SceneRuntime;
    friend class Transform;
    GameObject();
    void Attach(std::unique_ptr<Component> component);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (const auto& c : _components)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        for (Transform* child : _transform->children())
            child->gameObject().CollectInChildren(out, includeInactive);
    }

    std::string _name;
    std::string _tag;
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _constructing = false;  // being built by a loader: hooks wait until it is complete
    Scene* _scene = nullptr;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
};

// Moves a root object (with its subtree) into the scene that survives scene loads. On a child the
// call applies to its root, with a warning.
void DontDestroyOnLoad(GameObject& object);

// Every live (non-template) component of type T in the loaded and persistent scenes, active or
// not when includeInactive.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

// ---- Component shortcuts ------------------------------------------------------------------------
inline Transform& Component::transform() const {
    return _gameObject->transform();
}
inline const std::string& Component::name() const {
    return _gameObject->name();
}
inline bool Component::CompareTag(std::string_view tag) const {
    return _gameObject->CompareTag(tag);
}
template <class T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return _gameObject->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _gameObject->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return _gameObject->GetComponentInParent<T>();
}

}  // namespace engine

#include "engine/scene/Scene.h"  // FindObjectsOfType body needs the scene list
#include "engine/scene/SceneManager.h"

template <class T>
std::vector<T*> engine::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (Scene* scene : SceneManager::LiveScenes())
        for (GameObject* root : scene->rootObjects()) {
            auto found = root->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), found.begin(), found.end());
        }
    return out;
}
