// An event on a clip: at `time` the animator calls `functionName` on the receivers of its object.
#pragma once

#include <string>

namespace engine {

struct AnimationEvent {
    float time = 0;               // seconds from the clip start, 0..length
    std::string functionName;     // e.g. "OnAttack"
    std::string stringParameter;  // optional payload
    float floatParameter = 0;
    int intParameter = 0;
};

}  // namespace engine
