// NavMeshAgent: walks its object over the navmesh of the loaded scene (NavModule.h bakes it). The
// agent is a member of the module's crowd while it is active and enabled; every frame at stage 5
// (after Update, coroutines and tweens) the crowd steers it and the module writes the new position
// to the transform and turns the transform toward the walking direction at angularSpeed.
//
// Life cycle:
// - Enabling (OnEnable, also when a pooled object is reactivated) places the agent on the navmesh
//   point nearest its transform within NavModule::kPlaceDistance and moves the transform there.
//   With no point in reach the agent stays off the navmesh (isOnNavMesh false) and a warning names
//   the object; when the scene has no navmesh at all, the scene's bake error is the only message.
// - Disabling leaves the crowd and forgets the destination.
// - Moving the transform by code while on the navmesh warps the agent there (see Warp).
//
// Queries read the crowd as of the last stage 5. remainingDistance is the length of the rest of
// the path; it is +infinity while the distance is unknown: off the navmesh, no destination (also
// after ResetPath), path still being searched, or no path found.
//
// JSON fields: "enabled", "speed" (m/s, >= 0; default 3.5), "angularSpeed" (deg/s, >= 0; 120),
// "acceleration" (m/s^2, > 0; 8), "stoppingDistance" (m, >= 0; 0), "radius" (m, > 0; 0.5),
// "height" (m, > 0; 2), "avoidOthers" (steer around other agents; true). Values out of range are
// reported as an error naming the object when the agent is enabled, and the default is used.
#pragma once

#include "engine/core/Math.h"
#include "engine/nav/Crowd.h"
#include "engine/scene/Behaviour.h"

namespace engine {

namespace nav {
class NavModule;
}

class NavMeshAgent final : public Behaviour {
public:
    ~NavMeshAgent() override;

    // ---- steering settings -----------------------------------------------------------------------
    float speed() const { return _speed; }
    void SetSpeed(float metresPerSecond);
    float angularSpeed() const { return _angularSpeed; }
    void SetAngularSpeed(float degreesPerSecond);
    float acceleration() const { return _acceleration; }
    void SetAcceleration(float metresPerSecond2);
    // The agent brakes and stays once the rest of the path is no longer than this (metres).
    float stoppingDistance() const { return _stoppingDistance; }
    void SetStoppingDistance(float metres);
    float radius() const { return _radius; }
    void SetRadius(float metres);
    float height() const { return _height; }
    void SetHeight(float metres);
    bool avoidOthers() const { return _avoidOthers; }
    void SetAvoidOthers(bool avoid);

    // ---- state -----------------------------------------------------------------------------------
    bool isOnNavMesh() const;
    // Starts walking to the navmesh point nearest `point` (the path is searched during the next
    // stage 5). False, and the current path kept, when the agent is not on the navmesh or no
    // navmesh point lies near `point`.
    bool SetDestination(const Vector3& point);
    // The navmesh point being walked to; the agent's position when it has none.
    Vector3 destination() const;
    // Drops the destination; the agent brakes to a halt.
    void ResetPath();
    // While stopped the agent brakes and keeps its destination; clearing it walks on.
    bool isStopped() const { return _isStopped; }
    void SetIsStopped(bool stopped);
    float remainingDistance() const;  // metres along the path; +infinity when unknown (above)
    bool hasPath() const;             // a destination with a path found
    bool pathPending() const;         // a destination whose path is still being searched for
    Vector3 velocity() const;         // m/s in world space; zero off the navmesh
    // Moves the agent to the navmesh point nearest `point` (within NavModule::kPlaceDistance) at
    // once, keeping its destination; an agent that was off the navmesh joins it there. False when
    // there is no such point (or the agent is disabled); the agent is then unchanged.
    bool Warp(const Vector3& point);

    template <class V>
    void Reflect(V& v) {
        v("speed", _speed);
        v("angularSpeed", _angularSpeed);
        v("acceleration", _acceleration);
        v("stoppingDistance", _stoppingDistance);
        v("radius", _radius);
        v("height", _height);
        v("avoidOthers", _avoidOthers);
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class nav::NavModule;
    nav::CrowdAgentParams Params() const;
    void ParamsChanged();
    void CheckSettings();  // replaces values out of range by the defaults, with an error
    bool OnCrowd() const;

    static constexpr float kSpeed = 3.5f, kAngularSpeed = 120.0f, kAcceleration = 8.0f, kRadius = 0.5f,
                           kHeight = 2.0f;
    float _speed = kSpeed;
    float _angularSpeed = kAngularSpeed;
    float _acceleration = kAcceleration;
    float _stoppingDistance = 0.0f;
    float _radius = kRadius;
    float _height = kHeight;
    bool _avoidOthers = true;

    bool _isStopped = false;
    bool _arrived = false;              // within stoppingDistance: braking, destination kept
    nav::NavModule* _module = nullptr;  // set while registered; the module clears it when it goes
    int _crowdAgent = -1;               // handle in the module's crowd; -1 when off the navmesh
    Vector3 _placed{0.0f};              // world position last written to the transform
    uint64_t _placedStamp = 0;          // the transform's moveStamp() when _placed was read from it
};

}  // namespace engine
