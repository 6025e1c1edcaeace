// AimSolver: which camera offset puts the slingshot's landing marker on a point of the ground.
//
// The aiming controls turn the camera to rotation Euler(rest + offset) (x pitch, y yaw, degrees)
// and the slingshot turns with it, so the launch origin and direction follow from the camera's
// pose. The solver takes the slingshot's pose relative to the camera once, then evaluates the
// landing of any offset with the preview's own ballistic points (LaunchArc, the preview's point
// count and timing) and the marker's own rule
// (SlingshotExtension::FirstGroundHit, with which the marker itself is placed).
//
// Decisions:
// - A coarse grid over the whole allowed range, then a pattern search around the best cell; a
//   previous answer is tried first and kept when it is already close, so re-aiming at a slowly
//   moving target costs a few evaluations, not a grid.
// - The error is the horizontal distance from the landing to the target: what matters is where
//   the shot comes down, not at which height the ground is there.
#pragma once

#include <cstdint>
#include <optional>

#include "client/components/SlingshotComponents.h"
#include "client/config/SceneData.h"
#include "engine/core/Math.h"
#include "engine/scene/Transform.h"

namespace Client {

struct AimPose {
    engine::Vector3 cameraPosition{0};
    engine::Vector3 localOrigin{0};         // rubber point in the camera's axes
    engine::Vector3 localForward{0, 0, 1};  // launch direction in the camera's axes
    engine::Vector2 rest{0};                // the camera's rest pitch (x) and yaw (y), degrees
    engine::Vector2 bounds{60, 60};         // largest |offset|: x pitch, y yaw, degrees
    float throwForce = 10;                  // m/s
    uint32_t groundMask = 0;

    // The pose of this frame; false when the slingshot has no view, rubber point or camera.
    bool Capture(const Slingshot& slingshot, const engine::Transform& camera, const CameraControll& control,
                 const CameraConfig& config);
    // Camera rotation the controls aim for at `offset`.
    engine::Quaternion RotationAt(engine::Vector2 offset) const;
    // Where the marker lands at `offset`, or nothing when the preview meets no ground; `flightTime`
    // (when given) receives the seconds a launch takes to get there.
    std::optional<engine::Vector3> LandingAt(engine::Vector2 offset, float* flightTime = nullptr) const;
};

struct AimResult {
    engine::Vector2 offset{0};
    engine::Vector3 landing{0};
    float error = 1e9f;    // metres, horizontal; 1e9 when no offset lands on the ground
    float flightTime = 0;  // seconds from launch to the landing
    bool found = false;
};

class AimSolver {
public:
    AimResult Solve(const AimPose& pose, const engine::Vector3& target,
                    const std::optional<engine::Vector2>& hint);
    int evaluations() const { return _evaluations; }

private:
    float Error(const AimPose& pose, const engine::Vector3& target, engine::Vector2 offset,
                engine::Vector3* landing);
    int _evaluations = 0;  // landing evaluations so far (for figures)
};

}  // namespace Client
