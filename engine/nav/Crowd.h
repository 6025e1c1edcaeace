// Crowd: many agents steered over one NavMesh: path following, local avoidance, separation.
// DetourCrowd holds the agents and their corridors; the step (Update) is this class's own, over
// one neighbour grid shared by the steering and the push-apart pass. Agents are small integer handles; a
// handle of a removed agent reads as invalid. The crowd starts with room for `initialCapacity` agents and
// doubles its room whenever an agent finds none: handles, positions, velocities, paths and destinations carry
// over unchanged. After each step agents that still overlap are pushed apart (see SpreadOverlaps). An agent
// that gets barely anywhere along its path for half a second is jammed (see TrackJams): it stops sampling
// avoidance velocities and walks at a quarter of its speed until it keeps up with that speed again, i.e.
// until the way ahead clears.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

class dtCrowd;
class dtObstacleAvoidanceQuery;
struct dtCrowdAgent;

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
    // The steps of Update, in order.
    void ServePathRequests();
    void OptimizeTopology(float dt);
    void Steer(float dt);
    void SpreadOverlaps();
    // Sorts the walking agents into _grid / _cells by where they stand now.
    bool BuildGrid();
    void FindNeighbours(size_t gridIndex, dtCrowdAgent& agent);

    const NavMesh& _mesh;
    float _maxAgentRadius;
    CrowdJamParams _jam;
    // Holds the agents (positions, paths, corners) and takes their requests; the step is ours.
    dtCrowd* _crowd = nullptr;
    dtObstacleAvoidanceQuery* _avoid = nullptr;
    static constexpr int kMaxPath = 256;  // polygons of a path (the agents' corridors hold as many)
    std::vector<unsigned> _path;          // scratch for path searches (dtPolyRef)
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
    // The walking agents sorted into the cells of a grid (see BuildGrid), kept between steps so
    // that a step allocates nothing (they grow with the crowd).
    struct GridAgent {
        float x, y, z, r, h;  // position, radius, height
        int cell;
        int agent;
        float px, pz;  // push gathered
    };
    std::vector<GridAgent> _grid, _sorting;
    std::vector<int> _cellStart;
    int _gridW = 0, _gridH = 0;
    float _originX = 0, _originZ = 0, _cellSize = 1;
    size_t Cell(int row, int column) const { return size_t(row) * size_t(_gridW) + size_t(column); }
    uint32_t _step = 0;  // steps taken, for work done every few steps only
};

}  // namespace engine::nav
