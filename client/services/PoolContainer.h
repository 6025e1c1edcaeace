// PoolContainer: the behaviour on a pool's holder object (inactive, persistent). Its children are
// the idle instances of one template.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Template.h"

namespace Client {

class PoolObject;

class PoolContainer final : public engine::Behaviour {
public:
    // A new holder object for `prefab`: persistent, inactive, carrying a container.
    static PoolContainer& CreatePool(const engine::Template& prefab);

    // Takes the most recently handed-back instance (detached to the top level) or copies the
    // template (at the template's own placement) and marks the copy.
    engine::GameObject* Get();
    template <class T>
    T* Get() {
        engine::GameObject* object = Get();
        return object ? object->GetComponent<T>() : nullptr;
    }
    // Makes the marker's object the holder's last child, which deactivates it.
    void Recycle(PoolObject& poolObject);

    const engine::Template* prefab() const { return _prefab; }
    int idleCount() const;

private:
    // Templates are assets: the asset cache keeps them alive for the whole run.
    const engine::Template* _prefab = nullptr;
};

// The marker on every instance a container created.
class PoolObject final : public engine::Behaviour {
public:
    engine::Ref<PoolContainer> container;
    void Recycle();
};

}  // namespace Client
