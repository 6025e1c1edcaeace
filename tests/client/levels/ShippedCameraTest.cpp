// The camera of every shipped level: at any aim within its clamps (the corners and edges of the
// allowed pitch and yaw) the enemies' lane, from each wave point to the field in front of the door
// (the door itself is under the slingshot), stays on screen, and
// the preview lands on the field ahead of the slingshot, where the player can see the marker.
#include <gtest/gtest.h>

#include <cstdio>

#include "client/systems/SlingshotExtension.h"
#include "client/view/EnemyWavePoint.h"
#include "client/view/SlingshotView.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "tests/client/levels/ShippedLevelFixture.h"

namespace Client::testing {
namespace {

constexpr int kWidth = 540, kHeight = 960;

class CameraLaneTest : public ShippedLevelFixture, public ::testing::WithParamInterface<int> {
protected:
    // Where `world` appears in the 540 x 960 window, or false when it is behind the camera or off
    // screen (with a margin of `margin` pixels).
    static bool OnScreen(const engine::Camera& camera, const engine::Vector3& world, float margin = 0) {
        const engine::Vector3 p = camera.WorldToScreenPoint(world);
        return p.z > 0 && p.x >= margin && p.x <= kWidth - margin && p.y >= margin && p.y <= kHeight - margin;
    }
};

TEST_P(CameraLaneTest, TheLaneStaysOnScreenAndThePreviewLandsAheadAtEveryAim) {
    engine::Screen::SetSize(kWidth, kHeight);
    Load(LevelScene(GetParam()));
    StartBattle();
    harness->StepSeconds(2);  // the slingshot has risen to its place
    const int entity = SlingshotEntity();
    ASSERT_GE(entity, 0);
    Slingshot& slingshot = world().Get<Slingshot>(entity);
    CameraControll& control = world().Get<CameraControll>(entity);
    ASSERT_TRUE(control.isInit);
    const SceneData& data = *startup->sceneData;
    engine::Transform& rig = *data.cameraTransform;
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const float maxV = data.cameraConfig.maxAngleVertical, maxH = data.cameraConfig.maxAngleHorizontal;

    std::vector<engine::Vector3> lane;
    for (const auto& point : data.enemyWavePoints)
        lane.push_back(point->transform().position() + engine::Vector3(0, 1, 0));
    const engine::Vector3 door = data.door->position();
    lane.push_back(door + engine::Vector3(0, 0.5f, 4));  // the field just in front of the door

    SlingshotExtension::SetPreviewActive(slingshot, true);
    for (float pitch : {-maxV, 0.0f, maxV}) {
        for (float yaw : {-maxH, 0.0f, maxH}) {
            control.offset = engine::Vector2(pitch, yaw);
            rig.SetRotation(engine::math::Euler(
                engine::Vector3(control.defaultRotate2.x + pitch, control.defaultRotate2.y + yaw, 0)));
            SlingshotExtension::DrawTrajectory(slingshot);
            SlingshotExtension::TrajectoryMarkerUpdatePosition(slingshot);
            for (const engine::Vector3& point : lane)
                EXPECT_TRUE(OnScreen(*camera, point))
                    << LevelScene(GetParam()) << " pitch " << pitch << " yaw " << yaw << ": lane point ("
                    << point.x << ", " << point.y << ", " << point.z << ") is off screen";
            const engine::Vector3 marker = slingshot.view->trajectoryMarker->position();
            const engine::Vector3 pouch = slingshot.view->rabberPoint->position();
            EXPECT_NE(marker, SlingshotExtension::kMarkerParking)
                << "pitch " << pitch << " yaw " << yaw << ": the preview finds no ground";
            EXPECT_GT(marker.z - door.z, 3.0f)
                << "pitch " << pitch << " yaw " << yaw << ": lands at the gate";
            EXPECT_TRUE(OnScreen(*camera, marker, 20)) << "pitch " << pitch << " yaw " << yaw;
            const engine::Vector3 a = camera->WorldToScreenPoint(marker),
                                  b = camera->WorldToScreenPoint(pouch);
            EXPECT_GT(glm::length(engine::Vector2(a.x - b.x, a.y - b.y)), 120.0f)
                << "pitch " << pitch << " yaw " << yaw << ": the marker hides behind the load (" << a.x
                << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
            std::printf("%s pitch %+5.1f yaw %+5.1f: marker (%5.1f, %5.1f) %.1f m ahead of the door\n",
                        LevelScene(GetParam()).c_str(), pitch, yaw, marker.x, marker.z, marker.z - door.z);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, CameraLaneTest, ::testing::Range(0, ShippedLevelFixture::kLevelCount),
                         [](const auto& test) { return "Level" + std::to_string(test.param + 1); });

}  // namespace
}  // namespace Client::testing
