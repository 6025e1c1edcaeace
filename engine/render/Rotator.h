// Rotator: turns its object at a constant rate around a local axis. For scenery (flags, fans,
// pickups) and demo scenes that need something moving without a script of their own.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflection.h"

namespace engine {

class Rotator final : public Behaviour {
public:
    Vector3 axis{0, 1, 0};
    float degreesPerSecond = 90.0f;

    template <class V>
    void Reflect(V& v) {
        v("axis", axis);
        v("degreesPerSecond", degreesPerSecond);
    }
    void Update() override;
};

}  // namespace engine
