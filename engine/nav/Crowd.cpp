#include "engine/nav/Crowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "engine/nav/NavMesh.h"

namespace engine::nav {

static_assert(std::is_same_v<dtPolyRef, unsigned>, "Crowd::_path holds polygon refs");

namespace {

// `steering`: the agent walks to a destination. Sampling velocities around the others only helps
// an agent that wants to go somewhere; one without a destination (or braked to a halt) keeps still
// and is pushed aside by collisions only, which also spares the costliest part of a crowd step.
// `jammedSpeed` > 0: the agent is held up in a jam; it walks at that share of its speed and does
// not sample avoidance velocities either (in a throng every sample is blocked anyway).
dtCrowdAgentParams ToDetour(const CrowdAgentParams& p, bool steering, float jammedSpeed = 0) {
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.maxAcceleration;
    d.maxSpeed = jammedSpeed > 0 ? p.maxSpeed * jammedSpeed : p.maxSpeed;
    // The 6 nearest neighbours within 6 radii are steered around and kept away from (see
    // FindNeighbours). Path shortcuts looked for over 15 radii instead of 30 changed nothing
    // measurable.
    // A jammed agent looks for shortcuts along its path only now and then (topology), not by a
    // ray each step: it hardly moves, and neighbours within 4 radii instead of 6 were no faster.
    const bool jammed = jammedSpeed > 0;
    d.collisionQueryRange = p.radius * 6.0f;
    d.pathOptimizationRange = p.radius * 30.0f;
    d.separationWeight = 2.0f;
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
    if (!jammed) d.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    if (p.avoidOthers) d.updateFlags |= DT_CROWD_SEPARATION;
    if (p.avoidOthers && steering && !jammed) d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    d.obstacleAvoidanceType = 0;
    d.queryFilterType = 0;
    return d;
}

dtCrowd* MakeDetourCrowd(const NavMesh& mesh, int capacity, float maxAgentRadius) {
    dtCrowd* crowd = dtAllocCrowd();
    if (!crowd) throw std::bad_alloc();
    if (!crowd->init(capacity, maxAgentRadius, mesh.detourMesh())) {
        dtFreeCrowd(crowd);
        throw std::bad_alloc();
    }
    // Low-cost avoidance sampling: enough for soldiers walking past each other.
    dtObstacleAvoidanceParams ap = *crowd->getObstacleAvoidanceParams(0);
    ap.velBias = 0.5f;
    ap.adaptiveDivs = 5;
    ap.adaptiveRings = 2;
    ap.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(0, &ap);
    return crowd;
}

}  // namespace

Crowd::Crowd(const NavMesh& mesh, int initialCapacity, float maxAgentRadius, const CrowdJamParams& jam)
    : _mesh(mesh), _maxAgentRadius(maxAgentRadius), _jam(jam) {
    const int capacity = std::max(1, initialCapacity);
    _crowd = MakeDetourCrowd(mesh, capacity, maxAgentRadius);
    _slots.resize(size_t(capacity));
    _straight.resize(256 * 3);
    _path.resize(kMaxPath);
    _avoid = dtAllocObstacleAvoidanceQuery();
    if (!_avoid || !_avoid->init(DT_CROWDAGENT_MAX_NEIGHBOURS, 8)) {
        dtFreeObstacleAvoidanceQuery(_avoid);
        dtFreeCrowd(_crowd);
        throw std::bad_alloc();
    }
}

void Crowd::Grow() {
    const int old = _crowd->getAgentCount();
    dtCrowd* grown = MakeDetourCrowd(_mesh, old * 2, _maxAgentRadius);
    // addAgent takes the first free slot, so adding in handle order keeps every handle; the slots
    // of removed agents are filled for the moment and freed again below.
    for (int i = 0; i < old; ++i) {
        const dtCrowdAgent* a = _crowd->getAgent(i);
        const float origin[3] = {0, 0, 0};
        const int idx = grown->addAgent(a->active ? a->npos : origin, &a->params);
        if (idx != i) {
            dtFreeCrowd(grown);
            throw std::logic_error("Crowd::Grow: a handle did not carry over");
        }
        if (!a->active) continue;
        dtCrowdAgent* b = grown->getEditableAgent(i);
        b->state = a->state;
        b->partial = a->partial;
        b->corridor.reset(a->corridor.getFirstPoly(), a->corridor.getPos());
        b->corridor.setCorridor(a->corridor.getTarget(), a->corridor.getPath(), a->corridor.getPathCount());
        b->topologyOptTime = a->topologyOptTime;
        b->desiredSpeed = a->desiredSpeed;
        for (int k = 0; k < 3; ++k) {
            b->npos[k] = a->npos[k];
            b->disp[k] = a->disp[k];
            b->dvel[k] = a->dvel[k];
            b->nvel[k] = a->nvel[k];
            b->vel[k] = a->vel[k];
            b->targetPos[k] = a->targetPos[k];
        }
        b->nneis = a->nneis;
        std::copy(std::begin(a->neis), std::end(a->neis), std::begin(b->neis));
        b->ncorners = a->ncorners;
        std::copy(std::begin(a->cornerVerts), std::end(a->cornerVerts), std::begin(b->cornerVerts));
        std::copy(std::begin(a->cornerFlags), std::end(a->cornerFlags), std::begin(b->cornerFlags));
        std::copy(std::begin(a->cornerPolys), std::end(a->cornerPolys), std::begin(b->cornerPolys));
        b->targetRef = a->targetRef;
        b->targetReplan = a->targetReplan;
        b->targetReplanTime = a->targetReplanTime;
        b->targetState = a->targetState;
        // A search still queued or under way belonged to the old crowd's path queue: ask again.
        if (a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
            a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH)
            b->targetState = DT_CROWDAGENT_TARGET_REQUESTING;
    }
    for (int i = 0; i < old; ++i)
        if (!_crowd->getAgent(i)->active) grown->removeAgent(i);
    dtFreeCrowd(_crowd);
    _crowd = grown;
    _slots.resize(size_t(old) * 2);
}

Crowd::~Crowd() {
    dtFreeObstacleAvoidanceQuery(_avoid);
    dtFreeCrowd(_crowd);
}

bool Crowd::IsValid(int agent) const {
    if (agent < 0 || agent >= _crowd->getAgentCount()) return false;
    const dtCrowdAgent* a = _crowd->getAgent(agent);
    return a && a->active;
}

int Crowd::Add(const Vector3& position, const CrowdAgentParams& params) {
    // DetourCrowd places agents anywhere; only accept ones standing near the mesh.
    NavMeshHit hit;
    if (!_mesh.SamplePosition(position, 2.0f, &hit)) return -1;
    const dtCrowdAgentParams p = ToDetour(params, false);
    int idx = _crowd->addAgent(&hit.position.x, &p);
    if (idx < 0) {
        Grow();
        idx = _crowd->addAgent(&hit.position.x, &p);
        if (idx < 0) return -1;
    }
    const dtCrowdAgent* a = _crowd->getAgent(idx);
    if (a->state == DT_CROWDAGENT_STATE_INVALID) {
        _crowd->removeAgent(idx);
        return -1;
    }
    _slots[size_t(idx)] = Slot{};
    _slots[size_t(idx)].params = params;
    return idx;
}

void Crowd::Remove(int agent) {
    if (!IsValid(agent)) return;
    _crowd->removeAgent(agent);
    _slots[size_t(agent)] = Slot{};
}

void Crowd::SetParams(int agent, const CrowdAgentParams& params) {
    if (!IsValid(agent)) return;
    Slot& s = _slots[size_t(agent)];
    s.params = params;
    const dtCrowdAgentParams p = ToDetour(params, s.steering(), s.jammed ? _jam.jammedSpeed : 0.0f);
    _crowd->updateAgentParameters(agent, &p);
}

bool Crowd::Warp(int agent, const Vector3& position) {
    if (!IsValid(agent)) return false;
    NavMeshHit hit;
    if (!_mesh.SamplePosition(position, 2.0f, &hit)) return false;
    const Slot slot = _slots[size_t(agent)];
    _crowd->removeAgent(agent);
    const dtCrowdAgentParams p = ToDetour(slot.params, false);
    // removeAgent frees the slot and addAgent takes the first free one, so the handle survives.
    const int idx = _crowd->addAgent(&hit.position.x, &p);
    if (idx != agent) {
        if (idx >= 0) _crowd->removeAgent(idx);
        _slots[size_t(agent)] = Slot{};
        return false;
    }
    _slots[size_t(agent)] = slot;
    if (slot.hasTarget && !slot.stopped) SetDestination(agent, slot.target);
    return true;
}

bool Crowd::SetDestination(int agent, const Vector3& target) {
    if (!IsValid(agent)) return false;
    const float* ext = _crowd->getQueryExtents();
    dtPolyRef ref = 0;
    float nearest[3];
    const dtQueryFilter* filter = _crowd->getFilter(0);
    _mesh.detourQuery()->findNearestPoly(&target.x, ext, filter, &ref, nearest);
    if (!ref) return false;
    if (!_crowd->requestMoveTarget(agent, ref, nearest)) return false;
    Slot& s = _slots[size_t(agent)];
    s.hasTarget = true;
    s.stopped = false;
    s.target = Vector3(nearest[0], nearest[1], nearest[2]);
    ClearJam(s);
    SyncSteering(agent);
    return true;
}

void Crowd::ResetPath(int agent) {
    if (!IsValid(agent)) return;
    _crowd->resetMoveTarget(agent);
    _slots[size_t(agent)].hasTarget = false;
    _slots[size_t(agent)].stopped = false;
    ClearJam(_slots[size_t(agent)]);
    SyncSteering(agent);
}

void Crowd::Stop(int agent) {
    if (!IsValid(agent)) return;
    const float zero[3] = {0, 0, 0};
    _crowd->requestMoveVelocity(agent, zero);
    _slots[size_t(agent)].stopped = true;
    ClearJam(_slots[size_t(agent)]);
    SyncSteering(agent);
}

void Crowd::SyncSteering(int agent) {
    const Slot& s = _slots[size_t(agent)];
    const dtCrowdAgentParams p = ToDetour(s.params, s.steering(), s.jammed ? _jam.jammedSpeed : 0.0f);
    const dtCrowdAgentParams& now = _crowd->getAgent(agent)->params;
    if (p.updateFlags == now.updateFlags && p.maxSpeed == now.maxSpeed) return;
    _crowd->updateAgentParameters(agent, &p);
}

void Crowd::ClearJam(Slot& s) {
    s.jammed = false;
    s.tracking = false;
    s.progress = 0;
    s.judged = 0;
}

void Crowd::Update(float dt) {
    if (!(dt > 0)) return;
    ServePathRequests();
    OptimizeTopology(dt);
    Steer(dt);
    SpreadOverlaps();
    TrackJams(dt);
}

// Paths are searched for in full as soon as they are asked for: the navmesh of a level is small
// and static, so a search is short and a path, once found, stays valid (no replanning).
void Crowd::ServePathRequests() {
    dtNavMeshQuery* query = _mesh.detourQuery();
    const int count = _crowd->getAgentCount();
    for (int i = 0; i < count; ++i) {
        dtCrowdAgent* a = _crowd->getEditableAgent(i);
        if (!a->active || a->state != DT_CROWDAGENT_STATE_WALKING) continue;
        if (a->targetState != DT_CROWDAGENT_TARGET_REQUESTING &&
            a->targetState != DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE &&
            a->targetState != DT_CROWDAGENT_TARGET_WAITING_FOR_PATH)
            continue;
        const dtQueryFilter* filter = _crowd->getFilter(a->params.queryFilterType);
        int n = 0;
        const dtStatus status =
            a->corridor.getPathCount() > 0
                ? query->findPath(a->corridor.getFirstPoly(), a->targetRef, a->npos, a->targetPos, filter,
                                  _path.data(), &n, int(_path.size()))
                : DT_FAILURE;
        a->targetReplanTime = 0;
        if (dtStatusFailed(status) || n == 0) {
            a->targetState = DT_CROWDAGENT_TARGET_FAILED;
            continue;
        }
        float end[3] = {a->targetPos[0], a->targetPos[1], a->targetPos[2]};
        // The goal cannot be reached: walk to the nearest point of the last polygon on the way.
        a->partial = _path[size_t(n) - 1] != a->targetRef;
        if (a->partial &&
            dtStatusFailed(query->closestPointOnPoly(_path[size_t(n) - 1], a->targetPos, end, nullptr)))
            std::copy(a->npos, a->npos + 3, end);
        a->corridor.setCorridor(end, _path.data(), n);
        a->boundary.reset();
        a->targetState = DT_CROWDAGENT_TARGET_VALID;
    }
}

// Each walking agent's path is shortened around the corners it has come to know every half second
// or more: one agent a step, the one that waited longest.
void Crowd::OptimizeTopology(float dt) {
    constexpr float kEvery = 0.5f;
    const int count = _crowd->getAgentCount();
    int pick = -1;
    float longest = kEvery;
    for (int i = 0; i < count; ++i) {
        dtCrowdAgent* a = _crowd->getEditableAgent(i);
        if (!a->active || a->state != DT_CROWDAGENT_STATE_WALKING ||
            a->targetState != DT_CROWDAGENT_TARGET_VALID || !(a->params.updateFlags & DT_CROWD_OPTIMIZE_TOPO))
            continue;
        a->topologyOptTime += dt;
        if (a->topologyOptTime >= longest) {
            longest = a->topologyOptTime;
            pick = i;
        }
    }
    if (pick < 0) return;
    dtCrowdAgent* a = _crowd->getEditableAgent(pick);
    a->corridor.optimizePathTopology(_mesh.detourQuery(), _crowd->getFilter(a->params.queryFilterType));
    a->topologyOptTime = 0;
}

// Progress is the distance an agent moved toward the corner it steered for in this step (the
// corners are found from where it stood before the step), so being pushed sideways or back in a
// throng does not count. Agents without a path to follow (waiting for one, braking, at the end
// of it) are not judged and not held up: they start over once they walk again.
void Crowd::TrackJams(float dt) {
    const int count = _crowd->getAgentCount();
    for (int i = 0; i < count; ++i) {
        Slot& s = _slots[size_t(i)];
        const dtCrowdAgent* a = _crowd->getAgent(i);
        if (!a->active) continue;
        const bool following = s.steering() && s.params.avoidOthers &&
                               a->state == DT_CROWDAGENT_STATE_WALKING &&
                               a->targetState == DT_CROWDAGENT_TARGET_VALID && a->ncorners > 0;
        bool nearEnd = false;
        if (following && (a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END)) {
            const float* end = &a->cornerVerts[(a->ncorners - 1) * 3];
            const float ex = end[0] - a->npos[0], ez = end[2] - a->npos[2];
            const float reach = 2.0f * s.params.radius + s.params.maxSpeed * _jam.window * _jam.clearAbove;
            nearEnd = ex * ex + ez * ez < reach * reach;
        }
        if (!following || nearEnd) {
            if (s.jammed || s.tracking || s.judged > 0) {
                ClearJam(s);
                SyncSteering(i);
            }
            continue;
        }
        if (s.tracking) {
            const float cx = a->cornerVerts[0] - s.lastX, cz = a->cornerVerts[2] - s.lastZ;
            const float mx = a->npos[0] - s.lastX, mz = a->npos[2] - s.lastZ;
            const float c2 = cx * cx + cz * cz;
            // Standing on the corner: any move counts as progress.
            s.progress += c2 > 1e-8f ? (mx * cx + mz * cz) / std::sqrt(c2) : std::sqrt(mx * mx + mz * mz);
            s.judged += dt;
        }
        s.tracking = true;
        s.lastX = a->npos[0];
        s.lastZ = a->npos[2];
        if (s.judged < _jam.window) continue;
        const float full = s.params.maxSpeed * s.judged;
        const bool jammed =
            s.jammed ? s.progress < _jam.clearAbove * full : s.progress < _jam.jamBelow * full;
        s.progress = 0;
        s.judged = 0;
        if (jammed != s.jammed) {
            s.jammed = jammed;
            SyncSteering(i);
        }
    }
}

namespace {

// Keeps the `max` nearest in `neis`, nearest first (dist holds squared distances).
int AddNeighbour(int idx, float dist, dtCrowdNeighbour* neis, int n, int max) {
    if (n == max && dist >= neis[n - 1].dist) return n;
    int at = n < max ? n : max - 1;
    while (at > 0 && neis[at - 1].dist > dist) {
        neis[at] = neis[at - 1];
        --at;
    }
    neis[at] = {idx, dist};
    return n < max ? n + 1 : n;
}

// Toward the next corner, bending early toward the one after it.
void SmoothSteerDirection(const dtCrowdAgent& a, float* dir) {
    dir[0] = dir[1] = dir[2] = 0;
    if (a.ncorners == 0) return;
    const float* p0 = &a.cornerVerts[0];
    const float* p1 = &a.cornerVerts[std::min(1, a.ncorners - 1) * 3];
    const float d0x = p0[0] - a.npos[0], d0z = p0[2] - a.npos[2];
    float d1x = p1[0] - a.npos[0], d1z = p1[2] - a.npos[2];
    const float len0 = std::sqrt(d0x * d0x + d0z * d0z);
    const float len1 = std::sqrt(d1x * d1x + d1z * d1z);
    if (len1 > 0.001f) {
        d1x /= len1;
        d1z /= len1;
    }
    const float x = d0x - d1x * len0 * 0.5f, z = d0z - d1z * len0 * 0.5f;
    const float len = std::sqrt(x * x + z * z);
    if (len > 1e-6f) {
        dir[0] = x / len;
        dir[2] = z / len;
    }
}

// Distance to the end of the path when it is among the corners, else `range`; at most `range`.
float DistanceToGoal(const dtCrowdAgent& a, float range) {
    if (a.ncorners == 0 || !(a.cornerFlags[a.ncorners - 1] & DT_STRAIGHTPATH_END)) return range;
    return std::min(dtVdist2D(a.npos, &a.cornerVerts[(a.ncorners - 1) * 3]), range);
}

}  // namespace

// A counting sort into the cells of a grid over the walking agents' bounds, cells one agent
// diameter wide (wider when the agents stand so far apart that the cells would outnumber them four
// times): _grid is in cell order, row after row, and _cellStart[c] its first entry in cell c.
// False when no agent walks.
bool Crowd::BuildGrid() {
    const int count = _crowd->getAgentCount();
    _sorting.clear();
    float maxRadius = 0;
    float x0 = std::numeric_limits<float>::max(), z0 = x0, x1 = -x0, z1 = -x0;
    for (int i = 0; i < count; ++i) {
        const dtCrowdAgent* a = _crowd->getAgent(i);
        if (!a->active || a->state != DT_CROWDAGENT_STATE_WALKING) continue;
        _sorting.push_back(GridAgent{a->npos[0], a->npos[1], a->npos[2], a->params.radius, a->params.height,
                                     0, i, 0.0f, 0.0f});
        maxRadius = std::max(maxRadius, a->params.radius);
        x0 = std::min(x0, a->npos[0]);
        x1 = std::max(x1, a->npos[0]);
        z0 = std::min(z0, a->npos[2]);
        z1 = std::max(z1, a->npos[2]);
    }
    const size_t n = _sorting.size();
    _grid.resize(n);
    if (n == 0 || !(maxRadius > 0)) return false;
    _cellSize = 2.0f * maxRadius;
    const double limit = double(std::max<size_t>(64, n * 4));
    const double area = (double(x1 - x0) / _cellSize + 1) * (double(z1 - z0) / _cellSize + 1);
    if (area > limit) _cellSize *= float(std::sqrt(area / limit));
    _originX = x0;
    _originZ = z0;
    _gridW = int((x1 - x0) / _cellSize) + 1;
    _gridH = int((z1 - z0) / _cellSize) + 1;
    _cellStart.assign(size_t(_gridW) * size_t(_gridH) + 1, 0);
    for (GridAgent& a : _sorting) {
        const int cx = std::min(int((a.x - x0) / _cellSize), _gridW - 1);
        const int cz = std::min(int((a.z - z0) / _cellSize), _gridH - 1);
        a.cell = cz * _gridW + cx;
        ++_cellStart[size_t(a.cell) + 1];
    }
    for (size_t c = 1; c < _cellStart.size(); ++c) _cellStart[c] += _cellStart[c - 1];
    for (const GridAgent& a : _sorting) _grid[size_t(_cellStart[size_t(a.cell)]++)] = a;
    // Shifted one cell on by the placing: back to the starts.
    for (size_t c = _cellStart.size() - 1; c > 0; --c) _cellStart[c] = _cellStart[c - 1];
    _cellStart[0] = 0;
    return true;
}

// The nearest neighbours of grid agent `ia` within its query range, searched ring by ring of cells
// outward until the nearest found are closer than any cell not looked at yet.
void Crowd::FindNeighbours(size_t gridIndex, dtCrowdAgent& agent) {
    const size_t ia = gridIndex;
    const GridAgent& a = _grid[ia];
    const float range = agent.params.collisionQueryRange;
    const int cx = a.cell % _gridW, cz = a.cell / _gridW;
    const int rings = std::min(int(std::ceil(range / _cellSize)), std::max(_gridW, _gridH));
    int n = 0;
    const auto scan = [&](int row, int from, int to) {
        if (row < 0 || row >= _gridH) return;
        from = std::max(from, 0);
        to = std::min(to, _gridW - 1);
        if (from > to) return;
        const int end = _cellStart[Cell(row, to) + 1];
        for (int k = _cellStart[Cell(row, from)]; k < end; ++k) {
            const GridAgent& b = _grid[size_t(k)];
            if (size_t(k) == ia || std::fabs(a.y - b.y) >= 0.5f * (a.h + b.h)) continue;
            const float ex = a.x - b.x, ez = a.z - b.z;
            const float d2 = ex * ex + ez * ez;
            if (d2 > range * range) continue;
            n = AddNeighbour(b.agent, d2, agent.neis, n, DT_CROWDAGENT_MAX_NEIGHBOURS);
        }
    };
    for (int ring = 0; ring <= rings; ++ring) {
        if (ring == 0) {
            scan(cz, cx, cx);
        } else {
            scan(cz - ring, cx - ring, cx + ring);
            scan(cz + ring, cx - ring, cx + ring);
            for (int row = cz - ring + 1; row < cz + ring; ++row) {
                scan(row, cx - ring, cx - ring);
                scan(row, cx + ring, cx + ring);
            }
        }
        // Every agent not looked at yet stands at least `gap` away.
        const float lx = _originX + float(cx - ring) * _cellSize, hx = lx + float(2 * ring + 1) * _cellSize;
        const float lz = _originZ + float(cz - ring) * _cellSize, hz = lz + float(2 * ring + 1) * _cellSize;
        const float gap = std::min({a.x - lx, hx - a.x, a.z - lz, hz - a.z});
        if (gap >= range) break;
        if (n == DT_CROWDAGENT_MAX_NEIGHBOURS && agent.neis[n - 1].dist <= gap * gap) break;
    }
    agent.nneis = n;
}

// One step of every walking agent: its neighbours, the corners of its path ahead, the velocity it
// wants (toward the corners, away from its neighbours), the one it takes (sampled around the
// others when it avoids them) and a move by that within its acceleration.
void Crowd::Steer(float dt) {
    if (!BuildGrid()) return;
    dtNavMeshQuery* query = _mesh.detourQuery();
    ++_step;
    for (size_t ia = 0; ia < _grid.size(); ++ia) {
        const int agent = _grid[ia].agent;
        dtCrowdAgent& a = *_crowd->getEditableAgent(agent);
        // Neighbours are looked for every other step (staggered by handle), their distances and
        // velocities taken afresh every step. A jammed agent moves a centimetre or two a step: it
        // looks for the corners ahead every fourth step and steers by the last ones in between.
        const bool jammed = _slots[size_t(agent)].jammed;
        const uint32_t turn = uint32_t(agent) + _step;
        if ((turn & 1u) == 0) FindNeighbours(ia, a);
        const dtQueryFilter* filter = _crowd->getFilter(a.params.queryFilterType);
        // Walls near the agent, for avoidance only; found again once it has moved a quarter of its range.
        if ((a.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) &&
            dtVdist2DSqr(a.npos, a.boundary.getCenter()) > dtSqr(a.params.collisionQueryRange * 0.25f))
            a.boundary.update(a.corridor.getFirstPoly(), a.npos, a.params.collisionQueryRange, query, filter);
        if (a.targetState != DT_CROWDAGENT_TARGET_VALID) {
            a.ncorners = 0;
            continue;
        }
        if (jammed && (turn & 3u) != 0 && a.ncorners > 0) continue;
        a.ncorners = a.corridor.findCorners(a.cornerVerts, a.cornerFlags, a.cornerPolys,
                                            DT_CROWDAGENT_MAX_CORNERS, query, filter);
        // A shortcut to the corner after the next one when it is in sight (every other step).
        if ((a.params.updateFlags & DT_CROWD_OPTIMIZE_VIS) && a.ncorners > 0 && (turn & 1u) != 0)
            a.corridor.optimizePathVisibility(&a.cornerVerts[std::min(1, a.ncorners - 1) * 3],
                                              a.params.pathOptimizationRange, query, filter);
    }

    for (const GridAgent& g : _grid) {
        dtCrowdAgent& a = *_crowd->getEditableAgent(g.agent);
        if (a.targetState == DT_CROWDAGENT_TARGET_NONE) continue;  // brakes (its dvel is 0)
        float dvel[3] = {0, 0, 0};
        if (a.targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
            dtVcopy(dvel, a.targetPos);
            a.desiredSpeed = dtVlen(a.targetPos);
        } else if (a.targetState == DT_CROWDAGENT_TARGET_VALID) {
            float dir[3];
            SmoothSteerDirection(a, dir);
            const float slowDown = a.params.radius * 2.0f;
            a.desiredSpeed = a.params.maxSpeed;
            dtVscale(dvel, dir, a.desiredSpeed * DistanceToGoal(a, slowDown) / slowDown);
        } else {
            a.desiredSpeed = 0;  // no path (yet)
        }
        if (a.params.updateFlags & DT_CROWD_SEPARATION) {
            const float range2 = dtSqr(a.params.collisionQueryRange);
            float w = 0, px = 0, pz = 0;
            for (int j = 0; j < a.nneis; ++j) {
                const dtCrowdAgent& b = *_crowd->getAgent(a.neis[j].idx);
                if (!b.active) continue;  // removed since it was found
                const float ex = a.npos[0] - b.npos[0], ez = a.npos[2] - b.npos[2];
                const float d2 = ex * ex + ez * ez;
                if (d2 < 1e-5f || d2 > range2) continue;
                const float d = std::sqrt(d2);
                const float weight = a.params.separationWeight * (1.0f - d2 / range2);
                px += ex * weight / d;
                pz += ez * weight / d;
                w += 1;
            }
            if (w > 1e-4f) {
                dvel[0] += px / w;
                dvel[2] += pz / w;
                const float speed2 = dtVlenSqr(dvel), desired2 = dtSqr(a.desiredSpeed);
                if (speed2 > desired2) dtVscale(dvel, dvel, desired2 / speed2);
            }
        }
        dtVcopy(a.dvel, dvel);
    }

    const dtObstacleAvoidanceParams* avoidance = _crowd->getObstacleAvoidanceParams(0);
    for (const GridAgent& g : _grid) {
        dtCrowdAgent& a = *_crowd->getEditableAgent(g.agent);
        if (a.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) {
            _avoid->reset();
            for (int j = 0; j < a.nneis; ++j) {
                const dtCrowdAgent& b = *_crowd->getAgent(a.neis[j].idx);
                if (!b.active) continue;
                _avoid->addCircle(b.npos, b.params.radius, b.vel, b.dvel);
            }
            for (int j = 0; j < a.boundary.getSegmentCount(); ++j) {
                const float* s = a.boundary.getSegment(j);
                if (dtTriArea2D(a.npos, s, s + 3) < 0.0f) continue;  // walls facing away
                _avoid->addSegment(s, s + 3);
            }
            _avoid->sampleVelocityAdaptive(a.npos, a.params.radius, a.desiredSpeed, a.vel, a.dvel, a.nvel,
                                           avoidance);
        } else {
            dtVcopy(a.nvel, a.dvel);
        }
    }
    // Toward the new velocity within the acceleration (the others sampled around the old ones),
    // then a move by it.
    for (const GridAgent& g : _grid) {
        dtCrowdAgent& a = *_crowd->getEditableAgent(g.agent);
        const float maxDelta = a.params.maxAcceleration * dt;
        float dv[3];
        dtVsub(dv, a.nvel, a.vel);
        const float ds = dtVlen(dv);
        if (ds > maxDelta) dtVscale(dv, dv, maxDelta / ds);
        dtVadd(a.vel, a.vel, dv);
        if (dtVlen(a.vel) > 0.0001f)
            dtVmad(a.npos, a.npos, a.vel, dt);
        else
            dtVset(a.vel, 0, 0, 0);
    }
}

// Agents that overlap after their move are pushed apart: every pair closer than their radii
// (the grid is sorted again by the moved positions) moves each by half the overlap, coincident
// ones in a direction fixed by the pair's handles. Pushing every pair, not only a few nearest,
// keeps a crowd pressing on one spot (a gate, a corner of the mesh) from collapsing onto a few
// points. Then every walking agent moves along the mesh to where it ended up.
namespace {

// Many small overlaps add up; no agent is pushed more than its radius in one pass.
void CapPush(auto& g) {
    const float len2 = g.px * g.px + g.pz * g.pz;
    if (len2 > g.r * g.r) {
        const float k = g.r / std::sqrt(len2);
        g.px *= k;
        g.pz *= k;
    }
}

}  // namespace

void Crowd::SpreadOverlaps() {
    if (!BuildGrid()) return;
    const size_t n = _grid.size();
    // Two passes: pushes that close up on others are parted again before anyone moves.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass > 0)
            for (GridAgent& g : _grid) {
                CapPush(g);
                g.x += g.px;
                g.z += g.pz;
                g.px = g.pz = 0;
            }
        for (size_t ia = 0; ia < n; ++ia) {
            GridAgent& a = _grid[ia];
            const int cx = a.cell % _gridW, cz = a.cell / _gridW;
            // Each pair once: the rest of this row, then the next row.
            for (int row = cz; row <= std::min(cz + 1, _gridH - 1); ++row) {
                const int from = row == cz ? int(ia) + 1 : _cellStart[Cell(row, std::max(cx - 1, 0))];
                const int end = _cellStart[Cell(row, std::min(cx + 1, _gridW - 1)) + 1];
                for (int k = from; k < end; ++k) {
                    GridAgent& b = _grid[size_t(k)];
                    const float reach = a.r + b.r;
                    const float ex = a.x - b.x;
                    const float ez = a.z - b.z;
                    const float d2 = ex * ex + ez * ez;
                    if (d2 >= reach * reach) continue;
                    if (std::fabs(a.y - b.y) > 0.5f * (a.h + b.h)) continue;
                    float ux = 0, uz = 0;
                    const float d = std::sqrt(d2);
                    if (d > 1e-4f) {
                        ux = ex / d;
                        uz = ez / d;
                    } else {
                        // The same spot: a direction of the pair's own (golden-angle steps).
                        const auto [lo, hi] = std::minmax(a.agent, b.agent);
                        const float angle =
                            float((uint32_t(lo) * 2654435761u ^ uint32_t(hi)) & 0xffffu) * 2.39996323f;
                        pmath::SinCos(angle, uz, ux);
                        if (a.agent != lo) {
                            ux = -ux;
                            uz = -uz;
                        }
                    }
                    const float half = 0.5f * (reach - d);
                    a.px += ux * half;
                    a.pz += uz * half;
                    b.px -= ux * half;
                    b.pz -= uz * half;
                }
            }
        }
    }

    dtNavMeshQuery* query = _mesh.detourQuery();
    for (GridAgent& g : _grid) {
        CapPush(g);
        const float px = g.px, pz = g.pz;
        dtCrowdAgent* a = _crowd->getEditableAgent(g.agent);
        const float to[3] = {g.x + px, g.y, g.z + pz};
        a->corridor.movePosition(to, query, _crowd->getFilter(a->params.queryFilterType));
        dtVcopy(a->npos, a->corridor.getPos());
        // Without a path the corridor is only where the agent stands.
        if (a->targetState == DT_CROWDAGENT_TARGET_NONE || a->targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
            a->corridor.reset(a->corridor.getFirstPoly(), a->npos);
            a->partial = false;
        }
    }
}

Vector3 Crowd::Position(int agent) const {
    if (!IsValid(agent)) return Vector3(0.0f);
    const float* p = _crowd->getAgent(agent)->npos;
    return Vector3(p[0], p[1], p[2]);
}
Vector3 Crowd::Velocity(int agent) const {
    if (!IsValid(agent)) return Vector3(0.0f);
    const float* v = _crowd->getAgent(agent)->vel;
    return Vector3(v[0], v[1], v[2]);
}
Vector3 Crowd::Destination(int agent) const {
    return IsValid(agent) ? _slots[size_t(agent)].target : Vector3(0.0f);
}
bool Crowd::HasDestination(int agent) const {
    return IsValid(agent) && _slots[size_t(agent)].hasTarget;
}

bool Crowd::PathPending(int agent) const {
    if (!IsValid(agent) || _slots[size_t(agent)].stopped) return false;
    const unsigned char s = _crowd->getAgent(agent)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}
bool Crowd::PathFailed(int agent) const {
    return IsValid(agent) && !_slots[size_t(agent)].stopped &&
           _crowd->getAgent(agent)->targetState == DT_CROWDAGENT_TARGET_FAILED;
}

float Crowd::RemainingDistance(int agent) const {
    if (!IsValid(agent)) return 0.0f;
    const Slot& slot = _slots[size_t(agent)];
    if (!slot.hasTarget) return 0.0f;
    const dtCrowdAgent* a = _crowd->getAgent(agent);
    const Vector3 pos(a->npos[0], a->npos[1], a->npos[2]);
    // Stopped near the goal (or still waiting for a path): the straight line is as good as it gets.
    if (slot.stopped || PathPending(agent)) return glm::length(slot.target - pos);
    if (a->targetState == DT_CROWDAGENT_TARGET_FAILED) return std::numeric_limits<float>::infinity();
    const dtPathCorridor& c = a->corridor;
    int n = 0;
    _mesh.detourQuery()->findStraightPath(a->npos, c.getTarget(), c.getPath(), c.getPathCount(),
                                          _straight.data(), nullptr, nullptr, &n, int(_straight.size() / 3));
    float total = 0;
    Vector3 prev = pos;
    for (int i = 0; i < n; ++i) {
        const Vector3 p(_straight[size_t(i) * 3], _straight[size_t(i) * 3 + 1], _straight[size_t(i) * 3 + 2]);
        total += glm::length(p - prev);
        prev = p;
    }
    return total;
}

bool Crowd::IsJammed(int agent) const {
    return IsValid(agent) && _slots[size_t(agent)].jammed;
}

int Crowd::jammedCount() const {
    int n = 0;
    for (int i = 0; i < _crowd->getAgentCount(); ++i)
        n += _crowd->getAgent(i)->active && _slots[size_t(i)].jammed;
    return n;
}

int Crowd::activeCount() const {
    int n = 0;
    for (int i = 0; i < _crowd->getAgentCount(); ++i) n += _crowd->getAgent(i)->active;
    return n;
}

int Crowd::capacity() const {
    return _crowd->getAgentCount();
}

}  // namespace engine::nav
