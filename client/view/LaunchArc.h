// LaunchArc: where a launched body is along its arc, and when the aiming preview's points are
// reached. The preview (TrajectoryLine, TrajectoryView), its landing marker and the bot's aim all
// place points with these two, so what the player sees is what the bot computes.
#pragma once

#include "engine/core/Math.h"

namespace Client {

struct LaunchArc {
    engine::Vector3 origin{0};
    engine::Vector3 velocity{0};  // at launch
    engine::Vector3 gravity{0};

    // The position `t` seconds after launch.
    engine::Vector3 At(float t) const { return origin + velocity * t + gravity * (t * t * 0.5f); }
};

// The spacing of a preview's points in flight time.
struct PreviewTiming {
    float timeStep = 0;     // seconds between points
    float startOffset = 0;  // flight time of the first point

    // The flight time of point `point`; a fraction lies that far between two points.
    float TimeOf(float point) const { return point * timeStep + startOffset; }
};

}  // namespace Client
