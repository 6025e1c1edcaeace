// Engine modules: how physics, navigation, animation, rendering and UI plug into the frame without
// engine/scene or engine/app depending on them at compile time. A module registers once (usually
// from the game's main before App::Run); the app calls every registered module, in registration
// order, at these points of the frame (numbers are the frame steps of engine/app/App.h):
//
//   Startup()                 after the command line is parsed, before the first scene loads
//   BeginFrame()              1  after platform events reached Input (UI hit-test, SDK callbacks)
//   FixedStep(dt)             2  once per fixed step, after every behaviour's FixedUpdate
//                                (physics steps, then sends trigger/collision hooks)
//   AfterUpdate()             5  after coroutines and tweens (navigation agents move)
//   Animate()                 5  after every module's AfterUpdate (animators, animation events)
//   LateFrame()               6  after every behaviour's LateUpdate (cameras follow, sync)
//   Render()                  7  3D scene, then canvas (in registration order)
//   BeginGUI() / EndGUI()     7  around the OnGUI pass; the pass runs only if a BeginGUI said yes
//   EndFrame()                8  after deferred destroys and a scene replacement
//   Shutdown()                after the last frame and OnApplicationQuit, before objects go
//
// Scene and object notifications:
//   OnSceneLoaded(scene)      after every creation hook of the new scene ran (navmesh bake, ...)
//   OnSceneUnloading(scene)   before the scene's objects are destroyed
//   OnComponentAdded(c)       a component of a live object is complete (fields loaded), just
//                             before its object's Awake calls; never for dormant template objects
//   OnComponentRemoved(c)     while a component is being destroyed, after its OnDestroy
#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class Scene;

class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual std::string_view Name() const = 0;

    virtual void Startup() {}
    virtual void BeginFrame() {}
    virtual void FixedStep(float /*dt*/) {}
    virtual void AfterUpdate() {}
    virtual void Animate() {}
    virtual void LateFrame() {}
    virtual void Render() {}
    virtual bool BeginGUI() { return false; }
    virtual void EndGUI() {}
    virtual void EndFrame() {}
    virtual void Shutdown() {}
    // The app stopped (true) or resumed (false) because the player left: the window minimised or
    // hidden, the page hidden (App::SetSuspended). No frame hook runs while stopped.
    virtual void OnSuspend(bool /*suspended*/) {}

    virtual void OnSceneLoaded(Scene& /*scene*/) {}
    virtual void OnSceneUnloading(Scene& /*scene*/) {}
    virtual void OnComponentAdded(Component& /*component*/) {}
    virtual void OnComponentRemoved(Component& /*component*/) {}
};

class EngineModules {
public:
    // Takes ownership. A second module with the same Name() replaces the first.
    static EngineModule& Register(std::unique_ptr<EngineModule> module);
    static void Unregister(std::string_view name);
    static EngineModule* Find(std::string_view name);
    template <class T>
    static T* Get() {
        for (EngineModule* m : All())
            if (auto* t = dynamic_cast<T*>(m)) return t;
        return nullptr;
    }
    static const std::vector<EngineModule*>& All();
    static void Clear();  // tests
};

}  // namespace engine
