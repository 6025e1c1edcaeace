/*
 * Keeps one agent's settings and passes its orders and questions on to the crowd of the NavModule
 * it is registered with. Enabling repairs the settings and then registers; disabling or destroying
 * unregisters. Access to the crowd is guarded by OnCrowd, so off the navmesh setters just store
 * their value and queries return a neutral answer. The stop and arrival flags are kept here and
 * decide whether the crowd is told to walk or to brake.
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

// Infinity keeps a test such as remainingDistance() <= 1 false while the distance is unknown.
constexpr float kUnknownDistance = std::numeric_limits<float>::infinity();

// False (with an error naming the agent's object) when `value` is out of range.
bool CheckValue(const NavMeshAgent& agent, const char* field, float value, bool zeroAllowed) {
    // NaN and infinity fail isfinite. Zero depends on the field: a speed of 0 passes, an
    // acceleration of 0 does not.
    if (std::isfinite(value) && (zeroAllowed ? value >= 0 : value > 0)) return true;
    Log::Error("NavMeshAgent on '" + agent.name() + "': " + field + " must be " +
                   (zeroAllowed ? "a number >= 0" : "a number > 0") + ", got " + std::to_string(value),
               agent.name());
    return false;
}

}  // namespace

NavMeshAgent::~NavMeshAgent() {
    if (_module) _module->Unregister(*this);
}

void NavMeshAgent::OnEnable() {
    // Reflect writes the fields directly, past the checks in the setters, so they are repaired
    // before the module can read them through Params.
    CheckSettings();
    nav::NavModule::Instance().Register(*this);
}

void NavMeshAgent::OnDisable() {
    if (_module) _module->Unregister(*this);
    // A stop does not outlast disabling: the agent is free to walk when enabled again.
    _isStopped = false;
}

void NavMeshAgent::CheckSettings() {
    struct Field {
        const char* name;
        float* value;
        float fallback;
        bool zeroAllowed;
    };
    const Field fields[] = {
        {"speed", &_speed, kSpeed, true},
        {"angularSpeed", &_angularSpeed, kAngularSpeed, true},
        {"acceleration", &_acceleration, kAcceleration, false},
        {"stoppingDistance", &_stoppingDistance, 0.0f, true},
        {"radius", &_radius, kRadius, false},
        {"height", &_height, kHeight, false},
    };
    // Bad values are replaced in place: a radius of -1 is reported and becomes 0.5, while a speed
    // of 0 stays.
    for (const Field& f : fields)
        if (!CheckValue(*this, f.name, *f.value, f.zeroAllowed)) *f.value = f.fallback;
}

nav::CrowdAgentParams NavMeshAgent::Params() const {
    nav::CrowdAgentParams p;
    p.radius = _radius;
    p.height = _height;
    p.maxSpeed = _speed;
    p.maxAcceleration = _acceleration;
    p.avoidOthers = _avoidOthers;
    return p;
}

bool NavMeshAgent::OnCrowd() const {
    // A handle of -1 means registered but not placed on the navmesh, so a module alone is not
    // enough.
    return _module && _crowdAgent >= 0 && _module->crowd();
}

void NavMeshAgent::ParamsChanged() {
    if (OnCrowd()) _module->crowd()->SetParams(_crowdAgent, Params());
}

// ---- settings -------------------------------------------------------------------------------------

void NavMeshAgent::SetSpeed(float v) {
    // A refused value leaves the current one in force, unlike CheckSettings, which falls back to
    // the default.
    if (!CheckValue(*this, "speed", v, true)) return;
    _speed = v;
    ParamsChanged();
}
void NavMeshAgent::SetAngularSpeed(float v) {
    // Angular speed is not part of CrowdAgentParams, so the crowd needs no update.
    if (CheckValue(*this, "angularSpeed", v, true)) _angularSpeed = v;
}
void NavMeshAgent::SetAcceleration(float v) {
    if (!CheckValue(*this, "acceleration", v, false)) return;
    _acceleration = v;
    ParamsChanged();
}
void NavMeshAgent::SetStoppingDistance(float v) {
    if (!CheckValue(*this, "stoppingDistance", v, true)) return;
    _stoppingDistance = v;
    _arrived = false;  // checked again at the next step
}
void NavMeshAgent::SetRadius(float v) {
    if (!CheckValue(*this, "radius", v, false)) return;
    _radius = v;
    ParamsChanged();
}
void NavMeshAgent::SetHeight(float v) {
    if (!CheckValue(*this, "height", v, false)) return;
    _height = v;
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
    // A new destination would set the agent walking, so a stopped one is halted again and keeps
    // the destination for later.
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
    // Without this return, clearing a flag that is already clear would request the path again.
    if (_isStopped == stopped) return;
    _isStopped = stopped;
    if (!OnCrowd()) return;
    nav::Crowd& crowd = *_module->crowd();
    if (!crowd.HasDestination(_crowdAgent)) return;
    if (stopped)
        crowd.Stop(_crowdAgent);
    else if (!_arrived)
        crowd.SetDestination(_crowdAgent, crowd.Destination(_crowdAgent));
}

float NavMeshAgent::remainingDistance() const {
    if (!OnCrowd()) return kUnknownDistance;
    const nav::Crowd& crowd = *_module->crowd();
    if (!crowd.HasDestination(_crowdAgent) || crowd.PathPending(_crowdAgent) || crowd.PathFailed(_crowdAgent))
        return kUnknownDistance;
    return crowd.RemainingDistance(_crowdAgent);
}

bool NavMeshAgent::hasPath() const {
    if (!OnCrowd()) return false;
    const nav::Crowd& crowd = *_module->crowd();
    // The same conditions as in remainingDistance: when this is false, that one returns infinity.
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
    // Asks for the module only, not OnCrowd, because a warp may also bring an agent back onto the
    // navmesh.
    return _module && _module->Warp(*this, point);
}

}  // namespace engine
