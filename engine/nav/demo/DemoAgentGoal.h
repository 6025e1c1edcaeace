// Demo-only: sends this object's NavMeshAgent to a goal once it is on the navmesh, and logs when it
// arrives, so a headless demo run shows agents finding their way around obstacles.
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace engine {

class NavMeshAgent;

class DemoAgentGoal final : public Behaviour {
public:
    Ref<Transform> goal;
    float arrivedDistance = 0.6f;  // metres of path left that count as arrived

    template <class V>
    void Reflect(V& v) {
        v("goal", goal);
        v("arrivedDistance", arrivedDistance);
    }

    void Update() override;

private:
    bool _sent = false;
    bool _arrived = false;
};

}  // namespace engine
