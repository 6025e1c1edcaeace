#include "engine/nav/Crowd.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>
#include <stdexcept>

#include "engine/nav/NavMesh.h"

namespace engine::nav {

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
    // Neighbours are looked for within 6 radii. DetourCrowd takes the first 32 agents its grid
    // yields for the query box and keeps the 6 nearest of those: in a dense crowd a wide box
    // (12 radii used to be asked for) yields agents from its far corner cells, the agents actually
    // touching go unseen, and a crowd pressing on a gate collapsed onto a few points (1600 units:
    // 700 others within 1 m of each). Path shortcuts looked for over 15 radii instead of 30
    // changed nothing measurable.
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
    _crowd->update(dt, nullptr);
    SpreadOverlaps();
    TrackJams(dt);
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

uint32_t CellHash(int x, int z) {
    return uint32_t(x) * 73856093u ^ uint32_t(z) * 19349663u;
}

}  // namespace

// DetourCrowd separates an agent from at most its six nearest neighbours and averages their
// pushes, and it cannot part two agents that stand on the very same point unless one of them
// wants to walk somewhere. A crowd pressing on one spot (a gate, a corner of the mesh) therefore
// collapses: hundreds of agents end up on a few points, and every neighbour query and every
// physics pair of those agents grows with the crowd. This pass looks at every pair of agents
// closer than their radii (a hashed grid of cells one agent diameter wide) and moves each along
// the mesh by half the overlap, coincident ones in a direction fixed by the pair's handles.
void Crowd::SpreadOverlaps() {
    const int count = _crowd->getAgentCount();
    _spread.clear();
    float maxRadius = 0;
    for (int i = 0; i < count; ++i) {
        const dtCrowdAgent* a = _crowd->getAgent(i);
        if (!a->active || a->state != DT_CROWDAGENT_STATE_WALKING || !_slots[size_t(i)].params.avoidOthers)
            continue;
        _spread.push_back(SpreadAgent{a->npos[0], a->npos[1], a->npos[2], a->params.radius, a->params.height,
                                      0, 0, i, 0.0f, 0.0f});
        maxRadius = std::max(maxRadius, a->params.radius);
    }
    const size_t n = _spread.size();
    if (n < 2 || !(maxRadius > 0)) return;
    const float inv =
        1.0f / (2.0f * maxRadius);  // cells one diameter wide: overlaps are 3 x 3 cells apart at most
    for (SpreadAgent& a : _spread) {
        a.cx = int(std::floor(a.x * inv));
        a.cz = int(std::floor(a.z * inv));
    }

    // Counting sort of the agents into hash buckets (a power of two at least twice the agents):
    // _bucketStart[b] is the first entry of bucket b in _cells, _bucketStart[buckets] = n.
    const size_t buckets = std::bit_ceil(n * 2);
    const size_t mask = buckets - 1;
    _bucketStart.assign(buckets + 1, 0);
    _cells.resize(n);
    for (const SpreadAgent& a : _spread) ++_bucketStart[CellHash(a.cx, a.cz) & mask];
    for (size_t b = 1; b < buckets; ++b) _bucketStart[b] += _bucketStart[b - 1];
    _bucketStart[buckets] = int(n);
    for (size_t k = n; k-- > 0;)
        _cells[size_t(--_bucketStart[CellHash(_spread[k].cx, _spread[k].cz) & mask])] = int(k);

    for (size_t ia = 0; ia < n; ++ia) {
        SpreadAgent& a = _spread[ia];
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = a.cx + dx, z = a.cz + dz;
                const size_t bucket = CellHash(x, z) & mask;
                for (int k = _bucketStart[bucket]; k < _bucketStart[bucket + 1]; ++k) {
                    const size_t ib = size_t(_cells[size_t(k)]);
                    SpreadAgent& b = _spread[ib];
                    if (ib <= ia || b.cx != x || b.cz != z) continue;  // each pair once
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
                        const float angle =
                            float((uint32_t(a.agent) * 2654435761u ^ uint32_t(b.agent)) & 0xffffu) *
                            2.39996323f;
                        pmath::SinCos(angle, uz, ux);
                    }
                    const float half = 0.5f * (reach - d);
                    a.px += ux * half;
                    a.pz += uz * half;
                    b.px -= ux * half;
                    b.pz -= uz * half;
                }
            }
    }

    dtNavMeshQuery* query = _mesh.detourQuery();
    for (const SpreadAgent& s : _spread) {
        float px = s.px, pz = s.pz;
        const float len2 = px * px + pz * pz;
        if (len2 < 1e-10f) continue;
        // Many small overlaps add up; no agent moves more than its radius in one step.
        if (len2 > s.r * s.r) {
            const float k = s.r / std::sqrt(len2);
            px *= k;
            pz *= k;
        }
        dtCrowdAgent* a = _crowd->getEditableAgent(s.agent);
        const float to[3] = {s.x + px, s.y, s.z + pz};
        a->corridor.movePosition(to, query, _crowd->getFilter(a->params.queryFilterType));
        const float* at = a->corridor.getPos();
        a->npos[0] = at[0];
        a->npos[1] = at[1];
        a->npos[2] = at[2];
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
