// Crowd: many agents steered over one NavMesh by DetourCrowd: path following, local avoidance,
// separation. Agents are small integer handles; a handle of a removed agent reads as invalid.
// The crowd starts with room for `initialCapacity` agents and doubles its room whenever an agent
// finds none: handles, positions, velocities, paths and destinations carry over unchanged.
// After each step agents that still overlap are pushed apart (see SpreadOverlaps).
// An agent that gets barely anywhere along its path for half a second is jammed (see TrackJams):
// it stops sampling avoidance velocities and walks at a quarter of its speed until it keeps up
// with that speed again, i.e. until the way ahead clears.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"

class dtCrowd;

namespace engine::nav {

class NavMesh;

struct CrowdAgentParams {
    float radius = 0.5f;        // metres
    float height = 2.0f;        // metres
    float maxSpeed = 3.5f;      // m/s
    float maxAcceleration = 8;  // m/s^2
    bool avoidOthers = true;    // steer around other agents
};

// How the crowd holds up agents that are stuck in a throng (see Crowd::TrackJams); the module
// takes these from the navmesh settings.
struct CrowdJamParams {
    float window = 0.5f;        // seconds over which an agent's progress along its path is judged
    float jamBelow = 0.15f;     // jammed when it made less than this share of its full speed
    float jammedSpeed = 0.25f;  // share of its full speed a jammed agent walks at
    float clearAbove = 0.2f;    // released when it made at least this share of its full speed
};

class Crowd {
public:
    Crowd(const NavMesh& mesh, int initialCapacity, float maxAgentRadius, const CrowdJamParams& jam = {});
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // -1 when the position is not within reach of the navmesh.
    int Add(const Vector3& position, const CrowdAgentParams& params);
    void Remove(int agent);
    bool IsValid(int agent) const;
    void SetParams(int agent, const CrowdAgentParams& params);
    // Moves the agent to the navmesh point nearest `position` (within 2 m), keeping its target.
    bool Warp(int agent, const Vector3& position);

    // False when no navmesh point lies within 2 m of `target` (horizontally 1.5 x radius wider).
    bool SetDestination(int agent, const Vector3& target);
    void ResetPath(int agent);  // stop steering; the agent brakes to a halt
    void Stop(int agent);       // brake to a halt but keep the destination

    void Update(float dt);

    Vector3 Position(int agent) const;
    Vector3 Velocity(int agent) const;
    Vector3 Destination(int agent) const;
    bool HasDestination(int agent) const;
    bool PathPending(int agent) const;  // the path is still being searched for
    bool PathFailed(int agent) const;
    // Length of the rest of the path from the agent's position (straight-line while pending;
    // infinity when the path failed; 0 without a destination).
    float RemainingDistance(int agent) const;

    // The agent is held up in a jam (no avoidance sampling, walking slowly).
    bool IsJammed(int agent) const;
    int jammedCount() const;

    int activeCount() const;
    int capacity() const;  // agents the crowd has room for before it grows again

private:
    // Turns avoidance sampling on or off as the agent starts or stops walking to a destination
    // or gets into or out of a jam.
    void SyncSteering(int agent);
    // Judges every walking agent's progress along its path since the last step.
    void TrackJams(float dt);
    struct Slot;
    static void ClearJam(Slot& s);
    // Moves every agent into a crowd with twice the room (same handles, same state).
    void Grow();
    // Pushes apart agents that still overlap after the crowd step (see Update).
    void SpreadOverlaps();

    const NavMesh& _mesh;
    float _maxAgentRadius;
    CrowdJamParams _jam;
    dtCrowd* _crowd = nullptr;
    struct Slot {
        bool hasTarget = false;
        bool stopped = false;
        bool jammed = false;
        Vector3 target{0.0f};
        CrowdAgentParams params;
        // Progress along the path (metres) over `judged` seconds, from the position at the last step.
        float progress = 0, judged = 0;
        float lastX = 0, lastZ = 0;
        bool tracking = false;  // lastX/lastZ hold the position at the end of the last step
        bool steering() const { return hasTarget && !stopped; }  // walking to a destination
    };
    std::vector<Slot> _slots;
    mutable std::vector<float> _straight;  // scratch for RemainingDistance
    // Scratch for SpreadOverlaps, kept between steps so that a step allocates nothing.
    struct SpreadAgent {
        float x, y, z, r, h;  // position, radius, height
        int cx, cz;           // grid cell
        int agent;
        float px, pz;  // push gathered
    };
    std::vector<SpreadAgent> _spread;
    std::vector<int> _bucketStart;
    std::vector<int> _cells;  // indices into _spread, by bucket
};

}  // namespace engine::nav
