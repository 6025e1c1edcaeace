// Behaviour: a component with an enabled flag and the engine's hooks. Game scripts derive from it;
// so do engine components that need the enable/disable life cycle (colliders, renderers, agents).
//
// Hook order (the app's frame order is in engine/app/App.h):
// - Awake: once, when the behaviour first exists on an active object of a live scene (at
//   AddComponent, at Instantiate, or when the scene finishes loading; later, if the object is
//   inactive until then). OnEnable follows immediately when the behaviour is enabled.
//   For a loaded scene or an instantiated template every object's Awake/OnEnable run after the
//   whole tree is built and its references are set, in tree order (parents first). Every creation
//   hook of a newly loaded scene runs before any Start of that scene.
// - Start: once, before the behaviour's first FixedUpdate or Update, in the first frame in which
//   it is active and enabled. One created during Update starts at the next frame's step 3.
// - FixedUpdate (every fixed step), Update, LateUpdate, OnGUI: only while isActiveAndEnabled and
//   after Start.
// - OnDisable: when it stops being active and enabled (SetEnabled(false), the object or an ancestor
//   becoming inactive, or before OnDestroy). OnEnable again when it becomes active and enabled.
// - OnDestroy: when destroyed, if Awake ran.
// - OnApplicationFocus / OnApplicationQuit: sent to every awake behaviour of the live scenes.
// - OnTriggerEnter/Exit, OnCollisionEnter: sent by physics during the fixed step; OnPointerClick by
//   the UI at step 1. Collider, Collision and PointerEventData are defined by those modules.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Coroutine.h"

namespace engine {

class Collider;
struct Collision;
struct PointerEventData;

class Behaviour : public Component {
public:
    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, awake and on an object that is active in the hierarchy. A flag the scene runtime
    // keeps up to date whenever one of the three changes, so asking costs no visit to the object.
    bool isActiveAndEnabled() const { return _activeAndEnabled; }
    bool hasStarted() const { return _started; }

    // ---- hooks (public so that modules such as physics and UI can deliver them) ----------------
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnPointerClick(const PointerEventData& /*event*/) {}

    // ---- coroutines (Coroutine.h) ----------------------------------------------------------------
    // Runs the routine up to its first wait, then keeps it going at step 4 of each frame. Refused
    // (with a warning, returning a zero id) on a behaviour whose object is inactive.
    CoroutineId StartCoroutine(Coroutine routine);
    void StopCoroutine(CoroutineId id);
    void StopAllCoroutines();

protected:
    Behaviour() { _isBehaviour = true; }

private:
    friend class SceneRuntime;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledCalled = false;  // OnEnable ran without a matching OnDisable yet
    bool _activeAndEnabled = false;
    int _runIndex = -1;  // slot in the runtime's update list
};

}  // namespace engine
