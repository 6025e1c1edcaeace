// Slingshot messages that the level pipeline removes at fixed points.
#pragma once

#include <cstdint>

namespace Client {

struct SlingshotReloadEvent {};  // the reload has just finished
struct SlingshotCreateProjectileCmd {
    int32_t queueId = 0;  // launch-list entry to load
    void Init(int32_t id) { queueId = id; }
};
struct SlingshotShotCmd {};   // launch what is loaded
struct SlingshotShotEvent {};  // a launch has just happened

}  // namespace Client
