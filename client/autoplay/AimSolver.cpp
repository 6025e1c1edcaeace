/*
 * Finds the camera offset whose simulated shot lands nearest a target. A pose is captured first,
 * and from then on landings are computed from that snapshot without touching the slingshot or
 * camera again. The solver feeds candidate offsets through the pose, keeps the best one, and
 * narrows its steps around it. Ground hits still depend on the physics world, so a pose is best
 * used in the frame that captured it.
 */
#include "client/autoplay/AimSolver.h"

#include <algorithm>
#include <cmath>

#include "client/systems/SlingshotExtension.h"
#include "client/view/LaunchArc.h"
#include "client/view/SlingshotView.h"
#include "engine/physics/Physics.h"

namespace Client {

namespace {
// With bounds of 60 degrees, nine samples stand 15 degrees apart, 120 / 8, and include both ends.
constexpr int kGridSteps = 9;         // per axis over the whole allowed range (a smooth map: the
                                      // pattern search below refines any cell to 0.05 degrees)
constexpr float kGoodEnough = 0.25f;  // metres: a hint this close needs no grid
constexpr float kFinestStep = 0.05f;  // degrees: the pattern search stops below this
// Equals the default error of AimResult, so a miss can never pass the strict comparison in Solve
// and found stays false.
constexpr float kNoLanding = 1e9f;
}  // namespace

// Every check comes before the first write, so a false return leaves the previous pose intact.
bool AimPose::Capture(const Slingshot& slingshot, const engine::Transform& camera,
                      const CameraControll& control, const CameraConfig& config) {
    const SlingshotView* view = slingshot.view.get();
    if (view == nullptr || !control.isInit) return false;
    const engine::Transform* rubber = view->rabberPoint.get();
    if (rubber == nullptr) return false;
    const engine::Quaternion inverse = glm::inverse(camera.rotation());
    cameraPosition = camera.position();
    // Undoing the camera's rotation makes origin and direction independent of where it points now;
    // LandingAt turns them back with any candidate rotation.
    localOrigin = inverse * (rubber->position() - cameraPosition);
    localForward = inverse * view->transform().forward();
    rest = control.defaultRotate2;
    // Magnitudes are taken because Solve clamps between -bounds and +bounds, and std::clamp needs
    // the lower limit not to exceed the upper.
    bounds = engine::Vector2(std::abs(config.maxAngleVertical), std::abs(config.maxAngleHorizontal));
    throwForce = view->throwForce;
    groundMask = static_cast<uint32_t>(view->trajectotyMarkerGroundMask);
    return true;
}

engine::Quaternion AimPose::RotationAt(engine::Vector2 offset) const {
    return engine::math::Euler(engine::Vector3(rest.x + offset.x, rest.y + offset.y, 0));
}

std::optional<engine::Vector3> AimPose::LandingAt(engine::Vector2 offset, float* flightTime) const {
    const engine::Quaternion r = RotationAt(offset);
    const LaunchArc arc{cameraPosition + r * localOrigin, r * localForward * throwForce,
                        engine::Physics::gravity()};
    // The preview's points (SlingshotExtension::DrawTrajectory) under the marker's rule. One
    // captured reference keeps the std::function below in its own storage: no allocation per call.
    auto pointAt = [&arc](int i) {
        return arc.At(SlingshotExtension::kTrajectoryTiming.TimeOf(static_cast<float>(i)));
    };
    int segment = 0;
    const std::optional<engine::Vector3> hit = SlingshotExtension::FirstGroundHit(
        SlingshotExtension::kTrajectoryPointCount, pointAt, groundMask, &segment);
    // segment is the index of the point that ends the crossed stretch. For segment 5 with the hit
    // a quarter of the way along, the time is TimeOf(4.25).
    if (hit && flightTime != nullptr) {
        // Along the crossed segment in proportion to the distance covered.
        const engine::Vector3 a = pointAt(segment - 1);
        // Two coinciding points would divide by zero, so such a stretch counts as fraction 0.
        const float length = glm::length(pointAt(segment) - a);
        const float part = length > 1e-6f ? glm::length(*hit - a) / length : 0.0f;
        *flightTime = SlingshotExtension::kTrajectoryTiming.TimeOf(static_cast<float>(segment - 1) + part);
    }
    return hit;
}

// Writes landing only on a hit; a miss returns kNoLanding.
float AimSolver::Error(const AimPose& pose, const engine::Vector3& target, engine::Vector2 offset,
                       engine::Vector3* landing) {
    ++_evaluations;
    const std::optional<engine::Vector3> hit = pose.LandingAt(offset);
    if (!hit) return kNoLanding;
    if (landing != nullptr) *landing = *hit;
    const float dx = hit->x - target.x;
    const float dz = hit->z - target.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The hint, grid and refinement all go through consider, so best only ever improves and each stage
// starts from the winner of the one before.
AimResult AimSolver::Solve(const AimPose& pose, const engine::Vector3& target,
                           const std::optional<engine::Vector2>& hint) {
    const engine::Vector2 bounds = pose.bounds;
    auto clampOffset = [&](engine::Vector2 o) {
        return engine::Vector2(std::clamp(o.x, -bounds.x, bounds.x), std::clamp(o.y, -bounds.y, bounds.y));
    };
    AimResult best;
    auto consider = [&](engine::Vector2 o) {
        engine::Vector3 landing(0);
        const float e = Error(pose, target, o, &landing);
        // Strictly less, so the earlier candidate wins a tie.
        if (e < best.error) {
            best.error = e;
            best.offset = o;
            best.landing = landing;
            best.found = e < kNoLanding;
        }
    };

    engine::Vector2 step(std::max(bounds.x, 0.5f) * 2.0f / (kGridSteps - 1),
                         std::max(bounds.y, 0.5f) * 2.0f / (kGridSteps - 1));
    if (hint) {
        consider(clampOffset(*hint));
        step = engine::Vector2(2.0f);
    }
    // A hint landing within 4 metres skips the grid and is refined from 2 degree steps. A worse
    // one stays in best and competes with the 81 grid samples.
    if (!hint || best.error > 4.0f) {
        // The 0.5 floor keeps the step above zero on an axis with no freedom; clampOffset pulls
        // any overshoot back into range.
        step = engine::Vector2(std::max(bounds.x, 0.5f) * 2.0f / (kGridSteps - 1),
                               std::max(bounds.y, 0.5f) * 2.0f / (kGridSteps - 1));
        for (int i = 0; i < kGridSteps; ++i)
            for (int j = 0; j < kGridSteps; ++j)
                consider(clampOffset(engine::Vector2(-bounds.x + step.x * static_cast<float>(i),
                                                     -bounds.y + step.y * static_cast<float>(j))));
        // Neighbouring samples were already tried, so refinement begins halfway between them: 7.5
        // degrees for a 15 degree grid.
        step *= 0.5f;
    }
    if (!best.found) return best;
    pose.LandingAt(best.offset, &best.flightTime);

    // Pattern search: try a step each way on each axis, move on improvement, halve otherwise.
    while ((step.x > kFinestStep || step.y > kFinestStep) && best.error > kGoodEnough * 0.2f) {
        // All four trials start from this fixed centre, although consider may move best.offset in
        // between.
        const engine::Vector2 centre = best.offset;
        const float before = best.error;
        consider(clampOffset(centre + engine::Vector2(step.x, 0)));
        consider(clampOffset(centre - engine::Vector2(step.x, 0)));
        consider(clampOffset(centre + engine::Vector2(0, step.y)));
        consider(clampOffset(centre - engine::Vector2(0, step.y)));
        // Both axes halve together, and only after a round without gain. From 2 degrees, six such
        // rounds reach 0.03125 and end the loop, unless the error falls to 0.05 metres sooner.
        if (!(best.error < before)) step *= 0.5f;
    }
    pose.LandingAt(best.offset, &best.flightTime);
    return best;
}

}  // namespace Client
