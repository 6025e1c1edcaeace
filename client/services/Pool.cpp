/*
 * Keeps one container per template and reuses its copies by re-parenting them, so being a child of
 * the holder is the sole sign that an instance is idle. A take goes through the index to the
 * container, which detaches a child or makes a marked copy. A return skips the index and follows
 * the instance's PoolObject marker straight to its container.
 */
#include "client/services/Pool.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

namespace Client {

GS_REGISTER_COMPONENT(PoolContainer);
GS_REGISTER_COMPONENT(PoolObject);

Pool::Pool() {
    _pools.reserve(8);
    _index.reserve(8);
}

PoolContainer& Pool::GetPoolContainer(const engine::Template& prefab) {
    auto it = _index.find(&prefab);
    // The index entry can outlive its container, so both are tested before reuse.
    if (it != _index.end() && _pools[it->second].second) return *_pools[it->second].second;
    PoolContainer& container = PoolContainer::CreatePool(prefab);
    if (it != _index.end()) {
        // A replacement goes into the old slot, which keeps the order of first use and leaves the
        // index valid.
        _pools[it->second].second = engine::Ref<PoolContainer>(container);
    } else {
        // The size is read before the append, so it is the new pair's position: 0 for the first
        // template, 1 for the second.
        _index.emplace(&prefab, _pools.size());
        _pools.emplace_back(&prefab, engine::Ref<PoolContainer>(container));
    }
    return container;
}

int Pool::RecallAll() {
    int recalled = 0;
    for (auto& [prefab, container] : _pools)
        if (PoolContainer* c = container.get()) recalled += c->RecallAll();
    return recalled;
}

engine::GameObject* Pool::Instantiate(const engine::Template& prefab) {
    return GetPoolContainer(prefab).Get();
}

void Pool::Destroy(engine::GameObject& instance) {
    PoolObject* marker = instance.GetComponent<PoolObject>();
    // A marker whose container is gone is treated like a missing one, as there is no holder to
    // return to.
    if (marker == nullptr || !marker->container) {
        engine::Log::Error("Invalid Object for pool", instance.name());
        engine::Destroy(&instance);
        return;
    }
    marker->Recycle();
}

PoolContainer& PoolContainer::CreatePool(const engine::Template& prefab) {
    engine::GameObject* holder = engine::GameObject::Create("Pool " + prefab.root().name());
    engine::DontDestroyOnLoad(*holder);
    holder->SetActive(false);
    auto* container = holder->AddComponent<PoolContainer>();
    container->_prefab = &prefab;
    return *container;
}

engine::GameObject* PoolContainer::Get() {
    engine::Transform& holder = transform();
    if (holder.childCount() == 0) {
        engine::GameObject* copy = engine::Instantiate(*_prefab);
        auto* marker = copy->AddComponent<PoolObject>();
        marker->container = engine::Ref<PoolContainer>(this);
        _created.emplace_back(*marker);
        return copy;
    }
    engine::Transform* last = holder.GetChild(holder.childCount() - 1);
    last->SetParent(nullptr);
    return &last->gameObject();
}

void PoolContainer::Recycle(PoolObject& poolObject) {
    poolObject.transform().SetParent(&transform());
}

int PoolContainer::RecallAll() {
    // Dead refs must go first, because the loop below dereferences each entry unchecked.
    std::erase_if(_created, [](const engine::Ref<PoolObject>& ref) { return !ref; });
    int recalled = 0;
    for (const engine::Ref<PoolObject>& ref : _created) {
        PoolObject& instance = *ref;
        // Idle instances are skipped, so with five alive and three under the holder the result is
        // 2.
        if (instance.transform().parent() == &transform()) continue;
        Recycle(instance);
        ++recalled;
    }
    return recalled;
}

int PoolContainer::idleCount() const {
    return transform().childCount();
}

void PoolObject::Recycle() {
    // With the container gone this does nothing and the instance stays where it is.
    if (PoolContainer* owner = container.get()) owner->Recycle(*this);
}

}  // namespace Client
