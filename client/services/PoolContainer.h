// PoolContainer: the behaviour on a pool's holder object (inactive, persistent). Its children are
// the idle instances of one template.
#pragma once

#include <vector>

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

    // Hands back every instance of this container that is still out (loaded, flying, stuck in a
    // body): a scene change must not leave them in the persistent scene. Returns how many.
    int RecallAll();

    const engine::Template* prefab() const { return _prefab; }
    int idleCount() const;
    int createdCount() const { return static_cast<int>(_created.size()); }

private:
    // Templates are assets: the asset cache keeps them alive for the whole run.
    const engine::Template* _prefab = nullptr;
    // Every instance this container made; copies that went with a scene drop out as dead refs.
    std::vector<engine::Ref<PoolObject>> _created;
};

// The marker on every instance a container created.
class PoolObject final : public engine::Behaviour {
public:
    engine::Ref<PoolContainer> container;
    void Recycle();
};

}  // namespace Client
