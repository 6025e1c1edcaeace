/*
 * Projects world points to the screen, maps them back and casts rays through them, checking that
 * the three conversions agree. The first test pins the axis directions on a default camera. The
 * other two use one shifted and tilted camera, so that position, pitch and yaw all take part.
 */
#include <gtest/gtest.h>

#include "engine/render/CameraMath.h"

namespace engine {
namespace {

CameraView TiltedCamera() {
    CameraView c;
    c.position = {1, 5, -8};
    c.rotation = math::Euler({25, 10, 0});
    c.width = 540;
    c.height = 960;
    return c;
}

TEST(CameraView, ScreenAxesFollowTheCamerasOwnAxes) {
    CameraView c;  // at the origin looking along +Z
    const Vector3 ahead = c.WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(ahead.x, 270, 1e-3);
    EXPECT_NEAR(ahead.y, 480, 1e-3);
    EXPECT_NEAR(ahead.z, 10, 1e-4);
    EXPECT_GT(c.WorldToScreenPoint({1, 0, 10}).x, 270);  // +X is screen right
    EXPECT_GT(c.WorldToScreenPoint({0, 1, 10}).y, 480);  // +Y is screen up (origin bottom-left)
}

TEST(CameraView, WorldToScreenAndBackRoundTrips) {
    const CameraView c = TiltedCamera();
    const Vector3 points[] = {{0, 0, 0}, {3, 1, 12}, {-4, 0.5f, 30}, {1, 5, 2}};
    for (const Vector3& p : points) {
        const Vector3 s = c.WorldToScreenPoint(p);
        const Vector3 back = c.ScreenToWorldPoint(s);
        EXPECT_NEAR(glm::distance(back, p), 0, 1e-3) << p.x << "," << p.y << "," << p.z;
    }
}

TEST(CameraView, RayThroughAScreenPointHitsWhatIsDrawnThere) {
    const CameraView c = TiltedCamera();
    const Vector3 target(2, 0, 10);
    const Vector3 s = c.WorldToScreenPoint(target);
    const Ray r = c.ScreenPointToRay({s.x, s.y});
    EXPECT_NEAR(glm::length(r.direction), 1, 1e-5);
    // Solves origin.y + t * direction.y = 0. The camera stands at y = 5 and the target at y = 0,
    // so direction.y is not zero.
    const float t = -r.origin.y / r.direction.y;  // where the ray meets the ground y = 0
    EXPECT_NEAR(glm::distance(r.GetPoint(t), target), 0, 1e-3);
}

}  // namespace
}  // namespace engine
