// Component: the base of everything attached to a GameObject (Transform, behaviours, colliders,
// renderers, ...). A component belongs to exactly one GameObject for its whole life; it is created
// only through GameObject::AddComponent (or by loading / instantiating), never on its own, so
// gameObject() is valid from the moment the first hook runs (not inside the constructor).
#pragma once

#include <string_view>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;
    const std::string& name() const override;

    // Registered type name (the one used in files), or an empty view for unregistered types.
    std::string_view typeName() const;

    // Shortcuts to the same calls on gameObject().
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    bool CompareTag(std::string_view tag) const;

    // True for Behaviour and its subclasses (a cheaper test than a dynamic_cast in the hot loops).
    bool isBehaviour() const { return _isBehaviour; }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class SceneRuntime;
    friend class Behaviour;
    GameObject* _gameObject = nullptr;
    bool _isBehaviour = false;
};

}  // namespace engine

#include "engine/scene/Transform.h"  // and, through it, GameObject.h: bodies of the shortcuts above
