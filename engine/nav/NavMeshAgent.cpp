/*
 * Holds an object's steering settings and turns calls on it into commands for its agent in the
 * module's crowd. Enabling repairs the settings and registers with the module; after that the
 * methods reach the crowd through _module and the _crowdAgent handle. Settings are stored even
 * while the agent is off the navmesh, and pushed to the crowd only while it is on. State queries
 * then fall back to neutral answers, such as zero velocity or an infinite distance.
 */
#include "engine/nav/NavMeshAgent.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/nav/NavModule.h"
#include "engine/scene/Reflection.h"

namespace engine {

GS_REGISTER_COMPONENT(NavMeshAgent);

namespace {

// Infinity makes a test like remainingDistance() <= 0.5 fail while the distance is unknown, so a
// caller never mistakes a pending or failed path for an arrival.
constexpr float kUnknownDistance = std::numeric_limits<float>::infinity();

// False (with an error naming the agent's object) when `value` is out of range.
bool CheckValue(const NavMeshAgent& agent, const char* field, float value, bool zeroAllowed) {
    // The finite test is needed besides the range: +infinity would pass the comparison alone. Zero
    // passes for speed but not for radius.
    if (std::isfinite(value) && (zeroAllowed ? value >= 0 : value > 0)) return true;
    Log::Error("NavMeshAgent on '" + agent.name() + "': " + field + " must be " +
                   (zeroAllowed ? "a number >= 0" : "a number > 0") + ", got " + std::to_string(value),
               agent.name());
    return false;
}

}  // namespace

NavMeshAgent::~NavMeshAgent() {
    // _module is null when the agent is not registered, so destroying one that was never enabled
    // does nothing here.
    if (_module) _module->Unregister(*this);
}

void NavMeshAgent::OnEnable() {
    // Must run before Register: Reflect writes the fields directly, past the checks in the
    // setters.
    CheckSettings();
    nav::NavModule::Instance().Register(*this);
}

void NavMeshAgent::OnDisable() {
    if (_module) _module->Unregister(*this);
    // A stop does not outlive the enabled period, so a reused pooled object does not start out
    // stopped.
    _isStopped = false;
}

void NavMeshAgent::CheckSettings() {
    struct Field {
        const char* name;
        float* value;
        float fallback;
        bool zeroAllowed;
    };
    // Each row points at the live field, so the loop repairs it in place: a speed of -1 becomes
    // 3.5, a radius of 0 becomes 0.5, while a stoppingDistance of 0 stands.
    const Field fields[] = {
        {"speed", &_speed, kSpeed, true},
        {"angularSpeed", &_angularSpeed, kAngularSpeed, true},
        {"acceleration", &_acceleration, kAcceleration, false},
        {"stoppingDistance", &_stoppingDistance, 0.0f, true},
        {"radius", &_radius, kRadius, false},
        {"height", &_height, kHeight, false},
    };
    for (const Field& f : fields)
        if (!CheckValue(*this, f.name, *f.value, f.zeroAllowed)) *f.value = f.fallback;
}

// angularSpeed and stoppingDistance are not part of these parameters, which is why their setters
// do not call ParamsChanged.
nav::CrowdAgentParams NavMeshAgent::Params() const {
    nav::CrowdAgentParams p;
    p.radius = _radius;
    p.height = _height;
    p.maxSpeed = _speed;
    p.maxAcceleration = _acceleration;
    p.avoidOthers = _avoidOthers;
    return p;
}

// Guards each use of _module->crowd() in this class: the agent must be registered, hold a handle
// (0 is a valid one) and the module must have a crowd.
bool NavMeshAgent::OnCrowd() const {
    return _module && _crowdAgent >= 0 && _module->crowd();
}

void NavMeshAgent::ParamsChanged() {
    if (OnCrowd()) _module->crowd()->SetParams(_crowdAgent, Params());
}

// ---- settings -------------------------------------------------------------------------------------

void NavMeshAgent::SetSpeed(float metresPerSecond) {
    // A rejected value leaves the current one in place, unlike CheckSettings, which falls back to
    // the default.
    if (!CheckValue(*this, "speed", metresPerSecond, true)) return;
    _speed = metresPerSecond;
    ParamsChanged();
}
void NavMeshAgent::SetAngularSpeed(float degreesPerSecond) {
    if (CheckValue(*this, "angularSpeed", degreesPerSecond, true)) _angularSpeed = degreesPerSecond;
}
void NavMeshAgent::SetAcceleration(float metresPerSecond2) {
    if (!CheckValue(*this, "acceleration", metresPerSecond2, false)) return;
    _acceleration = metresPerSecond2;
    ParamsChanged();
}
void NavMeshAgent::SetStoppingDistance(float metres) {
    if (!CheckValue(*this, "stoppingDistance", metres, true)) return;
    _stoppingDistance = metres;
    _arrived = false;  // checked again at the next step
}
void NavMeshAgent::SetRadius(float metres) {
    if (!CheckValue(*this, "radius", metres, false)) return;
    _radius = metres;
    ParamsChanged();
}
void NavMeshAgent::SetHeight(float metres) {
    if (!CheckValue(*this, "height", metres, false)) return;
    _height = metres;
    ParamsChanged();
}
void NavMeshAgent::SetAvoidOthers(bool avoid) {
    _avoidOthers = avoid;
    ParamsChanged();
}

// ---- state ----------------------------------------------------------------------------------------

bool NavMeshAgent::isOnNavMesh() const {
    return OnCrowd();
}

bool NavMeshAgent::SetDestination(const Vector3& point) {
    if (!OnCrowd()) return false;
    nav::Crowd& crowd = *_module->crowd();
    if (!crowd.SetDestination(_crowdAgent, point)) return false;
    _arrived = false;
    // The new destination would set the agent walking, so a stop still in force has to be applied
    // again afterwards.
    if (_isStopped) crowd.Stop(_crowdAgent);
    return true;
}

Vector3 NavMeshAgent::destination() const {
    if (OnCrowd() && _module->crowd()->HasDestination(_crowdAgent))
        return _module->crowd()->Destination(_crowdAgent);
    return transform().position();
}

void NavMeshAgent::ResetPath() {
    if (OnCrowd()) _module->crowd()->ResetPath(_crowdAgent);
    _arrived = false;
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    // Repeating the same state returns early, so it does not request the path again.
    if (_isStopped == stopped) return;
    _isStopped = stopped;
    // The flag is already stored, so a stop asked for off the navmesh still takes effect at the
    // next SetDestination.
    if (!OnCrowd()) return;
    nav::Crowd& crowd = *_module->crowd();
    if (!crowd.HasDestination(_crowdAgent)) return;
    // Walking on is done by requesting the kept destination again. An agent that has already
    // arrived stays braked.
    if (stopped)
        crowd.Stop(_crowdAgent);
    else if (!_arrived)
        crowd.SetDestination(_crowdAgent, crowd.Destination(_crowdAgent));
}

float NavMeshAgent::remainingDistance() const {
    if (!OnCrowd()) return kUnknownDistance;
    const nav::Crowd& crowd = *_module->crowd();
    // The same three conditions as hasPath, so the crowd is asked for a distance only when a path
    // exists.
    if (!crowd.HasDestination(_crowdAgent) || crowd.PathPending(_crowdAgent) || crowd.PathFailed(_crowdAgent))
        return kUnknownDistance;
    return crowd.RemainingDistance(_crowdAgent);
}

bool NavMeshAgent::hasPath() const {
    if (!OnCrowd()) return false;
    const nav::Crowd& crowd = *_module->crowd();
    return crowd.HasDestination(_crowdAgent) && !crowd.PathPending(_crowdAgent) &&
           !crowd.PathFailed(_crowdAgent);
}

bool NavMeshAgent::pathPending() const {
    return OnCrowd() && _module->crowd()->PathPending(_crowdAgent);
}

Vector3 NavMeshAgent::velocity() const {
    return OnCrowd() ? _module->crowd()->Velocity(_crowdAgent) : Vector3(0.0f);
}

bool NavMeshAgent::Warp(const Vector3& point) {
    // Tests _module rather than OnCrowd, because a registered agent that is off the navmesh may
    // join it this way.
    return _module && _module->Warp(*this, point);
}

}  // namespace engine
