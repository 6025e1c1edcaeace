// What a layer of an animator is playing.
#pragma once

#include <string_view>

#include "engine/anim/AnimHash.h"

namespace engine {

struct AnimatorStateInfo {
    int nameHash = 0;          // AnimStringToHash(state name); 0 when nothing plays
    float normalizedTime = 0;  // unwrapped: 2.25 is a quarter into the third pass of a loop
    float length = 0;          // seconds of the state's clip
    float speed = 1;           // state speed times its speed parameter
    bool loop = false;
    bool IsName(std::string_view name) const { return nameHash == AnimStringToHash(name); }
};

}  // namespace engine
