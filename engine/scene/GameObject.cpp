/*
 * Changes a scene object's own state and hands the consequences to others: SceneRuntime builds
 * objects, reacts to active changes and newly attached components and moves trees between scenes,
 * while the Transform is told about layer changes. State is written before the notification goes
 * out, so the callee sees the new value. The lookups walk the live scenes from their roots through
 * Transform children and leave out inactive objects together with their subtrees.
 */
#include "engine/scene/GameObject.h"

#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneRuntime.h"

namespace engine {

GameObject::GameObject() = default;

// Components go in reverse order of addition, the Transform last, so a component's destructor
// may still look at the ones added before it.
GameObject::~GameObject() {
    while (!_components.empty()) _components.pop_back();
}

GameObject* GameObject::Create(std::string name, Scene* scene) {
    return SceneRuntime::NewObject(std::move(name), scene != nullptr ? *scene : SceneManager::ActiveScene(),
                                   nullptr, false);
}

// A rejected layer leaves the old one in place, so 32 is logged and changes nothing. Setting the
// current layer again returns before the Transform is marked.
void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("GameObject.SetLayer: layer " + std::to_string(layer) + " is outside 0..31", _name);
        return;
    }
    if (_layer == layer) return;
    _layer = layer;
    _transform->MarkLayerChanged();
}

// Only the object's own flag is written here. Under an inactive parent it can be true while
// activeInHierarchy stays false.
void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    SceneRuntime::OnHierarchyActiveChanged(*this);
}

bool GameObject::isPersistent() const {
    return _scene == &SceneManager::PersistentScene();
}

// A registered type that is not a component fails in the same way as an unknown name.
Component* GameObject::AddComponent(std::string_view typeName) {
    const TypeInfo* info = TypeRegistry::Find(typeName);
    if (info == nullptr || !info->isComponent) {
        Log::Error("GameObject.AddComponent: unknown component type \"" + std::string(typeName) + "\"",
                   _name);
        return nullptr;
    }
    return info->add(*this);
}

std::vector<Component*> GameObject::components() const {
    std::vector<Component*> out;
    out.reserve(_components.size());
    for (const auto& c : _components) out.push_back(c.get());
    return out;
}

// Takes ownership. The back pointer and the list entry must both be in place before the runtime
// hears of the component, since GetComponent and the name shortcut depend on them. The raw pointer
// stays valid after the move because only the unique_ptr changes place.
void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->_gameObject = this;
    _components.push_back(std::move(component));
    SceneRuntime::OnComponentAttached(*raw);
}

namespace {

// Tests the object before its children, so a parent wins over a descendant of the same name.
GameObject* FindInTree(GameObject& object, std::string_view name) {
    if (!object.activeInHierarchy()) return nullptr;
    if (object.name() == name) return &object;
    for (Transform* child : object.transform().children())
        if (GameObject* found = FindInTree(child->gameObject(), name)) return found;
    return nullptr;
}

void CollectTagged(GameObject& object, std::string_view tag, std::vector<GameObject*>& out) {
    if (!object.activeInHierarchy()) return;
    if (object.CompareTag(tag)) out.push_back(&object);
    for (Transform* child : object.transform().children()) CollectTagged(child->gameObject(), tag, out);
}

}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
    const size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        std::string_view rootName = nameOrPath.substr(0, slash);
        std::string_view rest = nameOrPath.substr(slash + 1);
        if (rootName.empty()) {  // "/a/b": anchored at a root
            return Find(rest.find('/') == std::string_view::npos ? rest : rest);
        }
        for (Scene* scene : SceneManager::LiveScenes())
            for (GameObject* root : scene->rootObjects()) {
                // Root names need not be unique, so a mismatch or a failed descent moves on to the
                // next root.
                if (root->name() != rootName || !root->activeInHierarchy()) continue;
                // For "a/b/c" the root is "a" and its Transform is asked for "b/c".
                if (Transform* t = root->transform().Find(rest);
                    t != nullptr && t->gameObject().activeInHierarchy())
                    return &t->gameObject();
            }
        return nullptr;
    }
    for (Scene* scene : SceneManager::LiveScenes())
        for (GameObject* root : scene->rootObjects())
            if (GameObject* found = FindInTree(*root, nameOrPath)) return found;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (Scene* scene : SceneManager::LiveScenes())
        for (GameObject* root : scene->rootObjects()) CollectTagged(*root, tag, out);
    return out;
}

void DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object.transform().root().gameObject();
    if (root != &object)
        Log::Warning("DontDestroyOnLoad: applied to the root of this child object", object.name());
    // The null test must come first because isLive is called through the pointer.
    if (root->scene() == nullptr || !root->scene()->isLive()) {
        Log::Error("DontDestroyOnLoad: the object is not in a live scene", object.name());
        return;
    }
    SceneRuntime::MoveToScene(*root, SceneManager::PersistentScene());
}

}  // namespace engine
