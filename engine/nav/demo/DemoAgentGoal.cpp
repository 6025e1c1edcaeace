/*
 * Polls once per update in two stages: it requests a path until the agent accepts one, then
 * watches the remaining distance and logs the arrival once.
 */
#include "engine/nav/demo/DemoAgentGoal.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

namespace engine {

GS_REGISTER_COMPONENT(DemoAgentGoal);

void DemoAgentGoal::Update() {
    NavMeshAgent* agent = GetComponent<NavMeshAgent>();
    Transform* target = goal.get();
    if (agent == nullptr || target == nullptr || _arrived || !agent->isOnNavMesh()) return;
    if (!_sent) {
        // A refused request leaves _sent false, so the next update tries again.
        _sent = agent->SetDestination(target->position());
        if (!_sent) Log::Warning("DemoAgentGoal: no path to the goal", name());
        return;
    }
    // The distance is read only once no path is pending, and one equal to arrivedDistance already
    // counts.
    if (!agent->pathPending() && agent->remainingDistance() <= arrivedDistance) {
        _arrived = true;
        const Vector3 p = transform().position();
        char line[160];
        std::snprintf(line, sizeof line,
                      "PhysicsDemo: %s reached the goal at (%.2f, %.2f, %.2f) after %.2f s", name().c_str(),
                      p.x, p.y, p.z, Time::TimeSinceStart());
        Log::Info(line);
    }
}

}  // namespace engine
