#include "engine/scene/SceneRuntime.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Tween.h"
#include "engine/scene/detail/Internal.h"

namespace engine {

namespace {

struct RuntimeState {
    // Awake behaviours in creation order. Entries of destroyed behaviours become null and are
    // compacted at the end of the frame, so loops over the list survive destruction mid-loop.
    std::vector<Behaviour*> behaviours;
    // Per entry of `behaviours`: which of the per-frame hooks its class overrides (HookMask), and
    // kRuns while it is started, active and enabled. The frame loops read only this byte array
    // before calling, so behaviours without the hook (colliders, renderers, UI parts) or asleep
    // cost a byte test instead of a visit to the object.
    std::vector<uint8_t> hooks;
    size_t nulls = 0;
    // The awake behaviours whose Start has not run, in the order of `behaviours`, so that the
    // start pass visits only these. Entries of destroyed behaviours become null; entries of
    // started or destroyed behaviours are dropped after each pass.
    std::vector<Behaviour*> unstarted;
    // Bumped whenever a behaviour could become ready to start (awoken, enabled, its object
    // activated); a start pass that began at the epoch still current would start nothing new.
    uint64_t startEpoch = 1;
    uint64_t passedEpoch = 0;
    std::vector<Ref<Object>> destroyQueue;
};

RuntimeState& State() {
    static auto* state = new RuntimeState();  // never freed: see ObjectSlots
    return *state;
}

bool IsLive(const GameObject& go) {
    return go.scene() != nullptr && go.scene()->isLive();
}

void CollectTree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform().children()) CollectTree(child->gameObject(), out);
}

enum HookBit : uint8_t {
    kFixedUpdate = 1,
    kUpdate = 2,
    kLateUpdate = 4,
    kOnGUI = 8,
    kAllHooks = 15,
    kRuns = 16
};

void Unregister(Behaviour& b, int& index) {
    auto& s = State();
    if (index >= 0 && static_cast<size_t>(index) < s.behaviours.size() &&
        s.behaviours[static_cast<size_t>(index)] == &b) {
        s.behaviours[static_cast<size_t>(index)] = nullptr;
        s.hooks[static_cast<size_t>(index)] &= static_cast<uint8_t>(~kRuns);
        ++s.nulls;
        if (!b.hasStarted())
            std::replace(s.unstarted.begin(), s.unstarted.end(), &b, static_cast<Behaviour*>(nullptr));
    }
    index = -1;
}

}  // namespace

// ---- hook helpers (members so they can reach the private flags) ------------------------------------

namespace {

#if defined(__GNUC__) && !defined(__clang__)
// GCC turns a virtual member function bound to an object into the address it dispatches to (a
// documented extension); comparing that with what a class without overrides dispatches to tells
// whether the object's class overrides the hook. Cached per concrete type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
#pragma GCC diagnostic ignored "-Wpedantic"
struct PlainBehaviour final : Behaviour {};
using RawHook = void (*)(Behaviour*);
template <void (Behaviour::*Hook)()>
bool Overrides(Behaviour& b) {
    static PlainBehaviour* const plain = new PlainBehaviour();  // never destroyed, like the state
    return reinterpret_cast<RawHook>(b.*Hook) != reinterpret_cast<RawHook>(plain->*Hook);
}
#pragma GCC diagnostic pop

uint8_t HookMask(Behaviour& b) {
    static std::vector<std::pair<const std::type_info*, uint8_t>> known;
    const std::type_info* type = &typeid(b);
    for (const auto& [t, mask] : known)
        if (t == type) return mask;
    uint8_t mask = 0;
    if (Overrides<&Behaviour::FixedUpdate>(b)) mask |= kFixedUpdate;
    if (Overrides<&Behaviour::Update>(b)) mask |= kUpdate;
    if (Overrides<&Behaviour::LateUpdate>(b)) mask |= kLateUpdate;
    if (Overrides<&Behaviour::OnGUI>(b)) mask |= kOnGUI;
    known.emplace_back(type, mask);
    return mask;
}
#else
uint8_t HookMask(Behaviour&) {
    return kAllHooks;
}
#endif

}  // namespace

void SceneRuntime::RegisterAwake(Behaviour& b) {
    auto& s = State();
    b._awoken = true;
    b._runIndex = static_cast<int>(s.behaviours.size());
    s.behaviours.push_back(&b);
    s.hooks.push_back(HookMask(b));
    if (!b._started) s.unstarted.push_back(&b);
    ++s.startEpoch;
    RefreshActivity(b);
}

void SceneRuntime::RefreshActivity(Behaviour& b) {
    b._activeAndEnabled = b._enabled && b._awoken && b.gameObject()._activeInHierarchy;
    auto& s = State();
    const auto index = static_cast<size_t>(b._runIndex);
    if (b._runIndex < 0 || index >= s.behaviours.size() || s.behaviours[index] != &b) return;
    if (b._activeAndEnabled && b._started)
        s.hooks[index] |= kRuns;
    else
        s.hooks[index] &= static_cast<uint8_t>(~kRuns);
}

namespace {

// A scratch list for the walks below, one per nesting level (a hook may activate other objects,
// which walks again inside the walk). The lists are kept between calls, so that taking an object
// from a pool, which activates it, allocates nothing once they have grown.
template <class T>
class Scratch {
public:
    Scratch() {
        auto& levels = Levels();
        if (Depth() == levels.size()) levels.push_back(std::make_unique<std::vector<T>>());
        _list = levels[Depth()++].get();
        _list->clear();
    }
    ~Scratch() {
        _list->clear();
        --Depth();
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::vector<T>& operator*() { return *_list; }

private:
    static std::vector<std::unique_ptr<std::vector<T>>>& Levels() {
        static auto* levels =
            new std::vector<std::unique_ptr<std::vector<T>>>();  // never freed, like the state
        return *levels;
    }
    static size_t& Depth() {
        static size_t depth = 0;
        return depth;
    }
    std::vector<T>* _list;
};

// Awake (first time) and OnEnable for the behaviours of objects that are now active. Runs over a
// snapshot of Refs: any hook may create, destroy or deactivate objects.
template <class F>
void ForEachBehaviourOf(const std::vector<GameObject*>& objects, F&& f) {
    Scratch<Ref<Behaviour>> scratch;
    std::vector<Ref<Behaviour>>& list = *scratch;
    for (GameObject* go : objects)
        for (const auto& c : SceneRuntime::ComponentList(*go))
            if (c->isBehaviour()) list.emplace_back(static_cast<Behaviour*>(c.get()));
    for (auto& ref : list)
        if (Behaviour* b = ref.get()) f(*b);
}

}  // namespace

void SceneRuntime::OnComponentAttached(Component& c) {
    GameObject& go = c.gameObject();
    if (go._constructing || !IsLive(go)) return;
    for (EngineModule* m : EngineModules::All()) m->OnComponentAdded(c);
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (b == nullptr || !go.activeInHierarchy()) return;
    Ref<Behaviour> ref(b);
    RegisterAwake(*b);
    b->Awake();
    if (ref && b->_enabled && !b->_enabledCalled && b->gameObject().activeInHierarchy()) {
        b->_enabledCalled = true;
        b->OnEnable();
    }
}

void SceneRuntime::OnBehaviourEnabledChanged(Behaviour& b) {
    ++State().startEpoch;
    RefreshActivity(b);
    GameObject& go = b.gameObject();
    if (go._constructing || !IsLive(go) || !b._awoken || !go.activeInHierarchy()) return;
    if (b._enabled && !b._enabledCalled) {
        b._enabledCalled = true;
        b.OnEnable();
    } else if (!b._enabled && b._enabledCalled) {
        b._enabledCalled = false;
        b.OnDisable();
    }
}

void SceneRuntime::SetEnabledSilently(Behaviour& b, bool enabled) {
    b._enabled = enabled;
    ++State().startEpoch;
    RefreshActivity(b);
}

GameObject* SceneRuntime::NewObject(std::string name, Scene& scene, Transform* parent, bool constructing) {
    auto* go = new GameObject();
    go->_name = std::move(name);
    go->_constructing = constructing;
    go->_scene = &scene;
    auto transform = std::unique_ptr<Transform>(new Transform());
    go->_transform = transform.get();
    transform->_gameObject = go;
    go->_components.push_back(std::move(transform));
    if (parent != nullptr) {
        go->_scene = parent->gameObject()._scene;
        go->_transform->_parent = parent;
        parent->_children.push_back(go->_transform);
        parent->_childrenStale = false;
        go->_activeInHierarchy = parent->gameObject()._activeInHierarchy;
    } else {
        scene._roots.push_back(go);
    }
    return go;
}

std::vector<GameObject*>& SceneRuntime::RootList(Scene& scene) {
    return scene._roots;
}

void SceneRuntime::SetSceneOfTree(GameObject& root, Scene& scene) {
    root._scene = &scene;
    for (Transform* child : root._transform->_children) SetSceneOfTree(child->gameObject(), scene);
}

void SceneRuntime::MoveToScene(GameObject& root, Scene& scene) {
    if (root._scene == &scene) return;
    assert(root._transform->_parent == nullptr);
    if (root._scene != nullptr) {
        auto& roots = root._scene->_roots;
        roots.erase(std::remove(roots.begin(), roots.end(), &root), roots.end());
    }
    scene._roots.push_back(&root);
    SetSceneOfTree(root, scene);
}

void SceneRuntime::CompleteConstruction(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> objects;
    for (GameObject* root : roots) CollectTree(*root, objects);
    for (GameObject* go : objects) go->_constructing = false;
    if (objects.empty() || !IsLive(*objects.front())) return;
    // Modules first, so that colliders and renderers exist when the behaviours' Awake looks for them.
    if (!EngineModules::All().empty())
        for (GameObject* go : objects)
            for (const auto& c : go->_components)
                for (EngineModule* m : EngineModules::All()) m->OnComponentAdded(*c);
    ForEachBehaviourOf(objects, [](Behaviour& b) {
        if (b._awoken || b.gameObject()._constructing || !b.gameObject().activeInHierarchy()) return;
        Ref<Behaviour> ref(&b);
        RegisterAwake(b);
        b.Awake();
        if (ref) OnBehaviourEnabledChanged(b);
    });
}

void SceneRuntime::OnHierarchyActiveChanged(GameObject& root) {
    // Recompute the flags first, then run hooks over the objects whose state flipped.
    Scratch<GameObject*> activatedScratch, deactivatedScratch;
    std::vector<GameObject*>& activated = *activatedScratch;
    std::vector<GameObject*>& deactivated = *deactivatedScratch;
    struct Walk {
        static void Run(GameObject& go, bool parentActive, std::vector<GameObject*>& on,
                        std::vector<GameObject*>& off) {
            const bool now = parentActive && go._activeSelf;
            if (now != go._activeInHierarchy) {
                (now ? on : off).push_back(&go);
                ++State().startEpoch;
            }
            go._activeInHierarchy = now;
            for (Transform* child : go._transform->_children) Run(child->gameObject(), now, on, off);
        }
    };
    Transform* parent = root._transform->_parent;
    Walk::Run(root, parent == nullptr || parent->gameObject()._activeInHierarchy, activated, deactivated);
    // Every flag before any hook: a hook may ask about any behaviour of the tree.
    for (auto* list : {&activated, &deactivated})
        for (GameObject* go : *list)
            for (const auto& c : go->_components)
                if (c->isBehaviour()) RefreshActivity(*static_cast<Behaviour*>(c.get()));
    if (root._constructing || !IsLive(root)) return;

    ForEachBehaviourOf(deactivated, [](Behaviour& b) {
        if (b._enabledCalled) {
            b._enabledCalled = false;
            b.OnDisable();
        }
        detail::StopRoutinesOf(b);
    });
    ForEachBehaviourOf(activated, [](Behaviour& b) {
        if (b.gameObject().activeInHierarchy()) {
            if (!b._awoken) {
                Ref<Behaviour> ref(&b);
                RegisterAwake(b);
                b.Awake();
                if (!ref) return;
            }
            OnBehaviourEnabledChanged(b);
        }
    });
}

// ---- destruction ----------------------------------------------------------------------------------

void SceneRuntime::DestroyComponentNow(Component& c) {
    if (c._destroying) return;
    if (dynamic_cast<Transform*>(&c) != nullptr) {
        Log::Error("Destroy: a Transform cannot be destroyed on its own; destroy its GameObject", c.name());
        return;
    }
    c._destroying = true;
    GameObject& go = c.gameObject();
    const bool live = IsLive(go) && !go._constructing;
    Ref<Component> ref(&c);
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        if (b->_enabledCalled) {
            b->_enabledCalled = false;
            b->OnDisable();
        }
        detail::StopRoutinesOf(*b);
        if (b->_awoken) b->OnDestroy();
        if (!ref) return;
        Unregister(*b, b->_runIndex);
    }
    if (live)
        for (EngineModule* m : EngineModules::All()) m->OnComponentRemoved(c);
    auto& list = go._components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
}

void SceneRuntime::DestroyObjectNow(GameObject& root) {
    if (root._destroying) return;
    std::vector<GameObject*> objects;
    CollectTree(root, objects);
    for (GameObject* go : objects) go->_destroying = true;
    const bool live = IsLive(root) && !root._constructing;

    if (live) {
        // Every behaviour of the tree is disabled before any is destroyed, as a tree goes at once.
        ForEachBehaviourOf(objects, [](Behaviour& b) {
            if (b._enabledCalled) {
                b._enabledCalled = false;
                b.OnDisable();
            }
            detail::StopRoutinesOf(b);
        });
        ForEachBehaviourOf(objects, [](Behaviour& b) {
            if (b._awoken) b.OnDestroy();
        });
        const bool tweens = Tweens::ActiveCount() > 0;
        for (GameObject* go : objects) {
            if (tweens) Tweens::Kill(*go->_transform);
            for (const auto& c : go->_components)
                for (EngineModule* m : EngineModules::All()) m->OnComponentRemoved(*c);
        }
    }
    // Hooks may have moved objects into or out of the tree: what is below the root now is freed.
    std::vector<GameObject*> now;
    CollectTree(root, now);
    for (GameObject* go : objects)
        if (std::find(now.begin(), now.end(), go) == now.end()) go->_destroying = false;
    for (GameObject* go : now)
        for (const auto& c : go->_components)
            if (c->isBehaviour()) {
                auto* b = static_cast<Behaviour*>(c.get());
                if (b->_awoken) detail::StopRoutinesOf(*b);
                Unregister(*b, b->_runIndex);
            }

    // Unlink the root, then free bottom-up. Hooks may have moved objects out of the tree; those
    // were not freed by their old parent, so free what is below the root now.
    if (Transform* parent = root._transform->_parent) {
        auto& siblings = parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), root._transform), siblings.end());
        root._transform->_parent = nullptr;
    } else if (root._scene != nullptr) {
        auto& roots = root._scene->_roots;
        roots.erase(std::remove(roots.begin(), roots.end(), &root), roots.end());
    }
    struct Free {
        static void Run(GameObject* go) {
            for (Transform* child : go->_transform->_children) Run(&child->gameObject());
            delete go;
        }
    };
    Free::Run(&root);
}

void Destroy(Object* object) {
    if (object == nullptr || object->_destroyPending || object->_destroying) return;
    if (dynamic_cast<Transform*>(object) != nullptr) {
        Log::Error("Destroy: a Transform cannot be destroyed on its own; destroy its GameObject",
                   object->name());
        return;
    }
    object->_destroyPending = true;
    State().destroyQueue.emplace_back(object);
}

void DestroyImmediate(Object* object) {
    if (object == nullptr) return;
    if (auto* go = dynamic_cast<GameObject*>(object))
        SceneRuntime::DestroyObjectNow(*go);
    else if (auto* c = dynamic_cast<Component*>(object))
        SceneRuntime::DestroyComponentNow(*c);
}

void SceneRuntime::FlushDestroys() {
    auto& s = State();
    // OnDestroy may destroy more; those go in the same flush, within reason.
    for (int round = 0; round < 16 && !s.destroyQueue.empty(); ++round) {
        std::vector<Ref<Object>> queue;
        queue.swap(s.destroyQueue);
        for (auto& ref : queue)
            if (Object* o = ref.get()) DestroyImmediate(o);
    }
    CompactUpdateList();
}

void SceneRuntime::CompactUpdateList() {
    auto& s = State();
    if (s.nulls == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < s.behaviours.size(); ++r)
        if (Behaviour* b = s.behaviours[r]) {
            b->_runIndex = static_cast<int>(w);  // Unregister finds its entry by this index
            s.hooks[w] = s.hooks[r];
            s.behaviours[w++] = b;
        }
    s.behaviours.resize(w);
    s.hooks.resize(w);
    s.nulls = 0;
}

int SceneRuntime::PendingDestroyCount() {
    return static_cast<int>(State().destroyQueue.size());
}

// ---- frame stages -----------------------------------------------------------------------------------

namespace {

// Started, active and enabled, and its class overrides `hook`: read from the list alone.
bool Runs(uint8_t hooks, uint8_t hook) {
    return (hooks & (hook | kRuns)) == (hook | kRuns);
}

// Whether any of the eight entries from `at` runs the hook at bit `hookShift`: one load in place of
// eight tests (bit 0 of each byte of the result is that byte's hook bit and its run bit).
bool AnyRuns8(const uint8_t* at, int hookShift) {
    constexpr uint64_t kLowBits = 0x0101010101010101ull;
    uint64_t w = 0;
    std::memcpy(&w, at, sizeof w);
    return ((w >> hookShift) & (w >> std::countr_zero(unsigned(kRuns))) & kLowBits) != 0;
}

// Calls `call` on every behaviour of the first n entries that runs `hook`, in list order. Most
// entries run none of a given hook, so whole groups of eight are passed over by one test; a group
// with any is tested entry by entry, each just before its call (an earlier call may change it).
template <class F>
void ForEachRunning(size_t n, uint8_t hook, F&& call) {
    auto& s = State();
    const int shift = std::countr_zero(unsigned(hook));
    size_t i = 0;
    while (i < n) {
        if (i + 8 <= n && !AnyRuns8(s.hooks.data() + i, shift)) {
            i += 8;
            continue;
        }
        for (const size_t end = std::min(n, i + 8); i < end; ++i)
            if (Runs(s.hooks[i], hook))
                if (Behaviour* b = s.behaviours[i]) call(*b);
    }
}

}  // namespace

void SceneRuntime::RunPendingStarts() {
    auto& s = State();
    if (s.unstarted.empty() || s.passedEpoch == s.startEpoch) return;
    static int depth = 0;  // a Start that runs a pass itself: only the outer pass compacts
    ++depth;
    const uint64_t epoch = s.startEpoch;
    // Index loop: behaviours created by a Start are appended and start in the same pass.
    for (size_t i = 0; i < s.unstarted.size(); ++i) {
        Behaviour* b = s.unstarted[i];
        if (b == nullptr || b->_started || !b->isActiveAndEnabled()) continue;
        b->_started = true;
        RefreshActivity(*b);
        b->Start();
    }
    if (--depth == 0) {
        std::erase_if(s.unstarted, [](const Behaviour* b) { return b == nullptr || b->_started; });
        // Nothing left has become startable since the pass began: the next passes may skip.
        s.passedEpoch = epoch;
    }
}

void SceneRuntime::MarkStarted(Behaviour& b) {
    b._started = true;
    RefreshActivity(b);
}

void SceneRuntime::FixedUpdate() {
    RunPendingStarts();
    ForEachRunning(State().behaviours.size(), kFixedUpdate, [](Behaviour& b) { b.FixedUpdate(); });
}

void SceneRuntime::Update() {
    RunPendingStarts();
    // Behaviours created during Update start next frame.
    ForEachRunning(State().behaviours.size(), kUpdate, [](Behaviour& b) { b.Update(); });
}

void SceneRuntime::AdvanceRoutines() {
    detail::AdvanceRoutines();
    Tweens::Advance(Time::DeltaTime(), Time::UnscaledDeltaTime());
}

void SceneRuntime::LateUpdate() {
    ForEachRunning(State().behaviours.size(), kLateUpdate, [](Behaviour& b) { b.LateUpdate(); });
}

void SceneRuntime::OnGUI() {
    ForEachRunning(State().behaviours.size(), kOnGUI, [](Behaviour& b) { b.OnGUI(); });
}

void SceneRuntime::BroadcastFocus(bool hasFocus) {
    auto& s = State();
    const size_t n = s.behaviours.size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = s.behaviours[i]; b != nullptr && b->isActiveAndEnabled())
            b->OnApplicationFocus(hasFocus);
}

void SceneRuntime::BroadcastQuit() {
    auto& s = State();
    const size_t n = s.behaviours.size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = s.behaviours[i]; b != nullptr && b->isActiveAndEnabled()) b->OnApplicationQuit();
}

int SceneRuntime::BehaviourCount() {
    return static_cast<int>(State().behaviours.size() - State().nulls);
}

void SceneRuntime::Reset() {
    SceneManager::UnloadAll();
    detail::ClearRoutines();
    detail::ClearTweens();
    auto& s = State();
    s.destroyQueue.clear();
    for (Behaviour* b : s.behaviours)
        if (b != nullptr) b->_runIndex = -1;
    s.behaviours.clear();
    s.hooks.clear();
    s.unstarted.clear();
    s.nulls = 0;
}

}  // namespace engine

namespace engine {
const std::vector<std::unique_ptr<Component>>& SceneRuntime::ComponentList(const GameObject& object) {
    return object._components;
}
}  // namespace engine
