// The navigation engine module: bakes the navmesh of each loaded scene and moves the NavMeshAgents
// over it. Registered by the app at start-up (RegisterNavModule); the first agent that finds no
// module registers one itself (and bakes the active scene), so tests and tools that forget still
// work.
//
// Baking (OnSceneLoaded, or BakeScene for scenes built in code): the scene's static colliders,
// i.e. enabled, not triggers, on active objects, with no enabled Rigidbody on the object or an
// ancestor. Those on a walkable layer (NavMeshSettings::walkableLayers, Ground = 0 by default) are
// surfaces to walk on; the others carve obstacles. Every shape enters as a box: boxes as they are,
// spheres as their bounding cube, capsules as their bounding box (obstacles are carved a little
// wider than they are, never narrower). Settings come from assets/physics/navmesh.json.
//
// A scene with geometry or agents but nothing to walk on logs one error naming the scene; its
// agents are off the navmesh and everything else runs. A scene with neither (menus, loading
// screens) has no navmesh and says nothing. Objects of the persistent scene are not baked; its
// agents join each new scene's navmesh.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/nav/Crowd.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/EngineModule.h"

namespace engine {
class NavMeshAgent;
class Transform;
}  // namespace engine

namespace engine::nav {

class NavModule final : public EngineModule {
public:
    static constexpr std::string_view kName = "nav";
    static constexpr const char* kSettingsAsset = "physics/navmesh.json";
    static constexpr float kPlaceDistance = 2.0f;  // metres: reach of placing and warping (Crowd's)
    // The crowd starts with room for the scene's agents (at least this many) and grows on demand.
    static constexpr int kInitialAgents = 64;

    NavModule();
    ~NavModule() override;

    // The registered module, registering one (and baking the active scene) when there is none.
    static NavModule& Instance();
    // The registered module or null; never registers.
    static NavModule* Find();

    std::string_view Name() const override { return kName; }
    void Startup() override;      // loads the settings (once)
    void AfterUpdate() override;  // crowd step, transforms written
    void OnSceneLoaded(Scene& scene) override;
    void OnSceneUnloading(Scene& scene) override;

    // Replaces the navmesh with one baked from `scene` and puts every enabled agent on it. False
    // when no navmesh results (the reason logged, unless the scene has nothing to bake).
    bool BakeScene(Scene& scene);
    // Triangles of the scene's static colliders (rules above). `colliders` counts the colliders.
    static NavMeshInput CollectGeometry(const Scene& scene, const NavMeshSettings& settings,
                                        int* colliders = nullptr);

    const NavMesh* mesh() const { return _mesh.get(); }  // null before a bake or after a failed one
    Crowd* crowd() { return _crowd.get(); }
    const NavMeshSettings& settings() const { return _settings; }
    int agentCount() const { return int(_agents.size()); }  // registered (enabled) agents

    // ---- used by NavMeshAgent ----------------------------------------------------------------------
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    bool Warp(NavMeshAgent& agent, const Vector3& point);

private:
    void DropMesh();
    bool Place(NavMeshAgent& agent, const Vector3& point, bool warnOnFailure);
    void Leave(NavMeshAgent& agent);
    // Reads back where the agent's transform stands now, as the place the module last put it.
    static void NotePlaced(NavMeshAgent& agent);

    NavMeshSettings _settings;
    bool _settingsLoaded = false;
    std::unique_ptr<NavMesh> _mesh;
    std::unique_ptr<Crowd> _crowd;  // declared after _mesh: it refers to it and must go first
    std::vector<NavMeshAgent*> _agents;
    std::vector<Transform*> _agentTransforms;  // _agents[i]'s transform, for prefetching ahead
    const Scene* _bakedScene = nullptr;        // scene of the current bake (cleared when it unloads)
    bool _bakeFailed = false;                  // the current scene's error was logged already
};

// Registers the navigation module with the engine (call once, before the app runs).
void RegisterNavModule();

}  // namespace engine::nav
