// SceneRuntime: what the app loop calls to run behaviours, in the frame order of engine/app/App.h,
// and the bookkeeping behind it (the update list, deferred destroys, coroutines). Game code does
// not call it; the app and the test harness do.
#pragma once

namespace engine {

class Behaviour;
class GameObject;
class Component;
class Scene;

class SceneRuntime {
public:
    // Step 2, once per fixed step: Start for behaviours that have not started, then FixedUpdate.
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

    // ---- used by the scene module's own loaders --------------------------------------------------
    // Object finished building (loaded or copied): notify modules, then Awake/OnEnable down the tree.
    static void CompleteConstruction(GameObject& root);
    static void DestroyObjectNow(GameObject& object);
    static void DestroyComponentNow(Component& component);
    static void OnHierarchyActiveChanged(GameObject& root);
    static void MoveToScene(GameObject& root, Scene& scene);
    static void RegisterAwake(Behaviour& behaviour);
};

}  // namespace engine
