// SceneRuntime: what the app loop calls to run behaviours, in the frame order of engine/app/App.h,
// and the bookkeeping behind it (the update list, deferred destroys, coroutines). Game code does
// not call it; the app and the test harness do.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Transform;

class Behaviour;
class GameObject;
class Component;
class Scene;

class SceneRuntime {
public:
    // Start for every active and enabled behaviour that has not started yet, including ones that a
    // Start creates. The app calls it before the fixed steps (outside them, so DeltaTime inside
    // Start is the frame's); FixedUpdate and Update call it too.
    static void RunPendingStarts();
    // Step 2, once per fixed step: FixedUpdate on every started behaviour.
    static void FixedUpdate();
    // Step 3: Start for every behaviour that has not started (repeatedly, for ones created by
    // Start), then Update on every started behaviour in creation order.
    static void Update();
    // Step 4: coroutines whose wait is over resume; tweens advance.
    static void AdvanceRoutines();
    // Step 6.
    static void LateUpdate();
    // Step 7, inside the GUI pass.
    static void OnGUI();
    // Step 8: deferred destroys (then another round for objects destroyed by OnDestroy).
    static void FlushDestroys();

    static void BroadcastFocus(bool hasFocus);
    static void BroadcastQuit();

    // Number of behaviours in the update list (tools, benchmarks).
    static int BehaviourCount();
    static int PendingDestroyCount();

    // Destroys every object of every scene, stops every routine and tween, empties the persistent
    // scene and the update list: a clean slate between tests.
    static void Reset();

    // ---- internal: the scene module's loaders and object code -------------------------------------
    // A new object at the root of `scene` or under `parent`. A constructing object runs no hooks
    // until CompleteConstruction.
    static GameObject* NewObject(std::string name, Scene& scene, Transform* parent, bool constructing);
    // Trees finished building (loaded or copied): modules hear of their components, then
    // Awake/OnEnable run down each tree, roots in order.
    static void CompleteConstruction(const std::vector<GameObject*>& roots);
    static void DestroyObjectNow(GameObject& root);
    static void DestroyComponentNow(Component& component);
    // Recomputes activeInHierarchy below `root` and runs the enable / disable hooks it implies.
    static void OnHierarchyActiveChanged(GameObject& root);
    static void MoveToScene(GameObject& root, Scene& scene);
    static std::vector<GameObject*>& RootList(Scene& scene);
    static void SetSceneOfTree(GameObject& root, Scene& scene);
    static void SetEnabledSilently(Behaviour& behaviour, bool enabled);
    static void OnComponentAttached(Component& component);
    static void OnBehaviourEnabledChanged(Behaviour& behaviour);
    static void RegisterAwake(Behaviour& behaviour);
    static void MarkStarted(Behaviour& behaviour);
    // Recomputes the behaviour's isActiveAndEnabled and its entry's run flag in the update list;
    // called wherever being enabled, awake, started or active in the hierarchy changes.
    static void RefreshActivity(Behaviour& behaviour);
    static void CompactUpdateList();
    static const std::vector<std::unique_ptr<Component>>& ComponentList(const GameObject& object);
};

}  // namespace engine
