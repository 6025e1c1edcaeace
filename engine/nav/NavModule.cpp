#include "engine/nav/NavModule.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine::nav {

namespace {

std::string SceneLabel(const Scene& scene) {
    return scene.name().empty() ? std::string("(unnamed scene)") : "'" + scene.name() + "'";
}

std::string Format(const Vector3& p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", double(p.x), double(p.y), double(p.z));
    return buf;
}

// A collider joins the nearest enabled Rigidbody up its tree; only colliders without one are
// static. Ancestors of an active object are active, so `enabled` is the whole test.
bool IsStatic(const Collider& c) {
    // The walk starts at the collider's own object, and a disabled body does not end it: an
    // enabled one further up still makes the collider dynamic.
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (const Rigidbody* rb : t->gameObject().GetComponents<Rigidbody>())
            if (rb->enabled()) return false;
    return true;
}

// Full edge lengths of the box that stands in for a shape in the navmesh.
Vector3 BoxSize(const physics::ShapeDesc& s) {
    switch (s.type) {
        case physics::ShapeType::Box:
            return s.size;
        case physics::ShapeType::Sphere:
            return Vector3(2.0f * s.radius);
        case physics::ShapeType::Capsule: {
            Vector3 size(2.0f * s.radius);
            // The height includes both caps, so it is the full length along the axis but never
            // less than the diameter: radius 0.5 and height 2 along Y give 1 x 2 x 1, height 0.4
            // gives a 1 m cube. The clamp keeps the index inside the vector.
            size[std::clamp(s.direction, 0, 2)] = std::max(s.height, 2.0f * s.radius);
            return size;
        }
    }
    return s.size;
}

// Turns `current` toward `target` by at most maxRadians.
Quaternion RotateTowards(const Quaternion& current, const Quaternion& target, float maxRadians) {
    const float d = std::min(1.0f, std::abs(glm::dot(current, target)));
    const float angle = 2.0f * pmath::Acos(d);
    if (angle <= maxRadians || angle < 1e-5f) return target;
    return math::Slerp(current, target, maxRadians / angle);
}

}  // namespace

NavModule::NavModule() = default;

NavModule::~NavModule() {
    // Agents outlive a module only in tests that clear modules; they must not call back.
    for (NavMeshAgent* a : _agents) {
        a->_module = nullptr;
        a->_crowdAgent = -1;
    }
    _crowd.reset();
}

NavModule* NavModule::Find() {
    // The cast gives null both when nothing is registered under the name and when the module there
    // is of another type.
    return dynamic_cast<NavModule*>(EngineModules::Find(kName));
}

NavModule& NavModule::Instance() {
    if (NavModule* m = Find()) return *m;
    auto& m = static_cast<NavModule&>(EngineModules::Register(std::make_unique<NavModule>()));
    m.Startup();
    // Registered late: the scene that is loading (or loaded) was never announced to this module.
    Scene& active = SceneManager::ActiveScene();
    if (active.rootCount() > 0) m.BakeScene(active);
    return m;
}

void RegisterNavModule() {
    if (!NavModule::Find()) EngineModules::Register(std::make_unique<NavModule>());
}

void NavModule::Startup() {
    // Instance, Register and BakeScene call this too. The flag is set before the file is opened,
    // so a missing or malformed file is reported once and not tried again.
    if (_settingsLoaded) return;
    _settingsLoaded = true;
    const std::filesystem::path path = Paths::AssetsRoot() / kSettingsAsset;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("NavModule: " + std::string(kSettingsAsset) +
                   ": cannot open the file; using default settings");
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!_settings.LoadFromJson(text.str(), kSettingsAsset, &error))
        Log::Error("NavModule: " + error + "; using default settings");
}

// ---- baking -------------------------------------------------------------------------------------

NavMeshInput NavModule::CollectGeometry(const Scene& scene, const NavMeshSettings& settings, int* colliders) {
    NavMeshInput in;
    int count = 0;
    for (GameObject* root : scene.rootObjects()) {
        for (Collider* c : root->GetComponentsInChildren<Collider>(false)) {
            if (!c->enabled() || c->isTrigger() || !IsStatic(*c)) continue;
            const Transform& t = c->transform();
            physics::ShapeDesc shape;
            std::string error;
            if (!c->BuildShape(t.lossyScale(), &shape, &error)) continue;  // physics reports these
            // Read from right to left: the shape's own rotation and center apply first, then the
            // object's rotation and position. Scale is absent because BuildShape has already
            // applied it; adding it here would count it twice.
            const Matrix4 pose = glm::translate(Matrix4(1.0f), t.position()) * glm::mat4_cast(t.rotation()) *
                                 glm::translate(Matrix4(1.0f), shape.center) * glm::mat4_cast(shape.rotation);
            const int layer = c->gameObject().layer();
            // The range test must come before the shift, which is undefined for negative counts
            // and for 32 or more. A mask of 5 admits layers 0 and 2.
            const bool walkable = layer >= 0 && layer < 32 && (settings.walkableLayers >> layer & 1u) != 0;
            in.AddBox(pose, Vector3(0.0f), BoxSize(shape), walkable);
            ++count;
        }
    }
    if (colliders) *colliders = count;
    return in;
}

bool NavModule::BakeScene(Scene& scene) {
    Startup();
    DropMesh();
    _bakedScene = &scene;
    _bakeFailed = false;
    int colliders = 0;
    const NavMeshInput input = CollectGeometry(scene, _settings, &colliders);
    size_t agentsInScene = 0;
    for (GameObject* root : scene.rootObjects())
        agentsInScene += root->GetComponentsInChildren<NavMeshAgent>(true).size();
    if (colliders == 0 && agentsInScene == 0) return false;  // nothing walks here: no navmesh needed

    std::string error;
    _mesh = NavMesh::Bake(input, _settings, &error);
    if (!_mesh) {
        _bakeFailed = true;
        Log::Error("NavModule: scene " + SceneLabel(scene) + " has no navmesh: " + error + " (" +
                   std::to_string(colliders) + " static colliders); its agents are not on the navmesh");
        return false;
    }
    const int room = int(std::bit_ceil(std::max({size_t(kInitialAgents), agentsInScene, _agents.size()})));
    const CrowdJamParams jam{_settings.jamWindow, _settings.jamBelow, _settings.jammedSpeed,
                             _settings.jamClearAbove};
    _crowd = std::make_unique<Crowd>(*_mesh, room, std::max(1.0f, _settings.agentRadius), jam);
    Log::Info("NavModule: baked scene " + SceneLabel(scene) + ": " + std::to_string(_mesh->polygonCount()) +
              " polygons from " + std::to_string(colliders) + " static colliders");
    for (NavMeshAgent* a : _agents) Place(*a, a->transform().position(), true);
    return true;
}

// Agents stay listed, so the next bake can place them again. Their handles must not survive: in a
// new crowd the same number could mean another agent.
void NavModule::DropMesh() {
    for (NavMeshAgent* a : _agents) {
        a->_crowdAgent = -1;
        a->_arrived = false;
    }
    _crowd.reset();
    _mesh.reset();
}

void NavModule::OnSceneLoaded(Scene& scene) {
    // Already baked while the scene's hooks ran (an agent registered this module then).
    if (_bakedScene == &scene) return;
    BakeScene(scene);
}

void NavModule::OnSceneUnloading(Scene& scene) {
    // When another scene has been baked in the meantime, the mesh is that scene's and stays.
    if (_bakedScene != &scene) return;
    DropMesh();
    // Scenes are told apart by address, so a stale pointer could make a new scene at the same
    // address look already baked.
    _bakedScene = nullptr;
    _bakeFailed = false;
}

// ---- agents -------------------------------------------------------------------------------------

void NavModule::Register(NavMeshAgent& agent) {
    if (agent._module == this) return;
    Startup();
    agent._module = this;
    _agents.push_back(&agent);
    _agentTransforms.push_back(&agent.transform());
    Place(agent, agent.transform().position(), true);
}

void NavModule::Unregister(NavMeshAgent& agent) {
    if (agent._module != this) return;
    Leave(agent);
    if (const auto at = std::find(_agents.begin(), _agents.end(), &agent); at != _agents.end()) {
        _agentTransforms.erase(_agentTransforms.begin() + (at - _agents.begin()));
        _agents.erase(at);
    }
    agent._module = nullptr;
}

// Gives up the crowd slot but leaves the agent listed, so Warp or the next bake can put it back.
void NavModule::Leave(NavMeshAgent& agent) {
    if (_crowd && agent._crowdAgent >= 0) _crowd->Remove(agent._crowdAgent);
    agent._crowdAgent = -1;
    agent._arrived = false;
}

bool NavModule::Place(NavMeshAgent& agent, const Vector3& point, bool warnOnFailure) {
    agent._arrived = false;
    if (!_crowd) {
        // Quiet before the scene's bake (agents enable while their scene loads, and the bake that
        // follows places them) and after a failed one (its error says why for every agent).
        if (warnOnFailure && _bakedScene && !_bakeFailed)
            Log::Warning(
                "NavMeshAgent on '" + agent.name() + "': the scene has no navmesh; the agent is not on it",
                agent.name());
        return false;
    }
    const int handle = _crowd->Add(point, agent.Params());
    if (handle < 0) {
        if (warnOnFailure) {
            const std::string why =
                "no navmesh point within " + std::to_string(int(kPlaceDistance)) + " m of " + Format(point);
            Log::Warning(
                "NavMeshAgent on '" + agent.name() + "': " + why + "; the agent is not on the navmesh",
                agent.name());
        }
        return false;
    }
    agent._crowdAgent = handle;
    agent.transform().SetPosition(_crowd->Position(handle));
    NotePlaced(agent);
    return true;
}

bool NavModule::Warp(NavMeshAgent& agent, const Vector3& point) {
    if (agent._module != this) return false;
    if (agent._crowdAgent < 0) return Place(agent, point, false);
    const int handle = agent._crowdAgent;
    if (!_crowd->Warp(handle, point)) {
        if (!_crowd->IsValid(handle)) agent._crowdAgent = -1;
        return false;
    }
    agent.transform().SetPosition(_crowd->Position(handle));
    NotePlaced(agent);
    // The crowd re-requests a moving agent's destination itself; a braking one starts over.
    if (_crowd->HasDestination(handle) && (agent._arrived || agent._isStopped)) {
        agent._arrived = false;
        _crowd->SetDestination(handle, _crowd->Destination(handle));
        if (agent._isStopped) _crowd->Stop(handle);
    }
    return true;
}

void NavModule::NotePlaced(NavMeshAgent& agent) {
    const Transform& t = agent.transform();
    agent._placed = t.position();  // brings the transform up to date: a later move bumps its stamp
    agent._placedStamp = t.moveStamp();
}

void NavModule::AfterUpdate() {
    if (!_crowd) return;
    const float dt = Time::DeltaTime();
    if (!(dt > 0)) return;  // paused
    // The agents and their transforms lie scattered in memory: both loops ask for the ones a few
    // steps ahead, so that their cache misses overlap.
    constexpr size_t kAhead = 8;
    const size_t n = _agents.size();
    auto prefetch = [&](size_t i) {
        if (i + kAhead >= n) return;
        __builtin_prefetch(_agents[i + kAhead]);
        Transform::PrefetchForWrite(_agentTransforms[i + kAhead]);
    };
    // Code that moved an agent's transform since the last frame teleports the agent. A transform
    // whose stamp is the one it had when the module last put it there has not moved since.
    for (size_t i = 0; i < n; ++i) {
        prefetch(i);
        NavMeshAgent& a = *_agents[i];
        const Transform& t = *_agentTransforms[i];
        if (a._crowdAgent < 0 || t.moveStamp() == a._placedStamp) continue;
        const Vector3 p = t.position();
        const Vector3 d = p - a._placed;
        if (glm::dot(d, d) < 1e-6f) continue;
        if (!Warp(a, p)) {
            Leave(a);
            Log::Warning("NavMeshAgent on '" + a.name() + "': moved to " + Format(p) +
                             ", away from the navmesh; the agent is not on the navmesh",
                         a.name());
        }
    }

    _crowd->Update(dt);

    for (size_t i = 0; i < _agents.size(); ++i) {
        prefetch(i);
        NavMeshAgent& a = *_agents[i];
        const int h = a._crowdAgent;
        if (h < 0) continue;
        const Vector3 p = _crowd->Position(h);
        Transform& t = *_agentTransforms[i];
        Vector3 walk = _crowd->Velocity(h);
        walk.y = 0;
        if (glm::dot(walk, walk) > 1e-4f && a._angularSpeed > 0) {
            const Quaternion turned =
                RotateTowards(t.rotation(), math::LookRotation(walk), a._angularSpeed * math::kDeg2Rad * dt);
            t.SetPositionAndRotation(p, turned);
        } else {
            t.SetPosition(p);
        }
        NotePlaced(a);

        // Braking for stoppingDistance starts a braking distance early, so that the agent comes to
        // rest there. The path is never shorter than the straight line, so its length is looked at
        // only once the straight line is short enough.
        if (a._stoppingDistance > 0 && !a._arrived && !a._isStopped && _crowd->HasDestination(h) &&
            !_crowd->PathPending(h)) {
            const Vector3 v = _crowd->Velocity(h);
            const float reach = a._stoppingDistance + glm::dot(v, v) / (2.0f * a._acceleration);
            if (glm::length(_crowd->Destination(h) - p) > reach || _crowd->RemainingDistance(h) > reach)
                continue;
            a._arrived = true;
            _crowd->Stop(h);
        }
    }
}

}  // namespace engine::nav
