// The aim of every shipped level, on a portrait and a landscape window: the marker reaches from
// just in front of the door (full pitch-down, over the wall) to past the farthest wave point (full
// pitch-up, turned towards it), the whole pitch range is a drag of about a third of the screen
// height, and the ground in front of the door is on screen, clear of the loaded slingshot and of
// every HUD panel, both at the rest aim and at full pitch-down. At every aim within the clamps
// the preview meets the ground before the wall, and the marker is on screen away from the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "client/systems/SlingshotExtension.h"
#include "client/view/EnemyWavePoint.h"
#include "client/view/SlingshotView.h"
#include "engine/core/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/EngineModule.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiModule.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

struct Shape {
    int width, height;
};
constexpr Shape kShapes[] = {{540, 960}, {1280, 720}};

constexpr uint32_t kWallAndDoor = (1u << 12) | (1u << 13);  // the gate's layers (door, wall)

class CameraAimTest : public gstest::LevelFixture, public ::testing::WithParamInterface<int> {
protected:
    // Turns the rig to the offset at once (as the eased camera does once it has settled).
    void Aim(float pitch, float yaw) {
        CameraControll& control = world().Get<CameraControll>(SlingshotEntity());
        control.offset = engine::Vector2(pitch, yaw);
        startup->sceneData->cameraTransform->SetRotation(engine::math::Euler(
            engine::Vector3(control.defaultRotate2.x + pitch, control.defaultRotate2.y + yaw, 0)));
    }

    Slingshot& sling() { return world().Get<Slingshot>(SlingshotEntity()); }

    // Where the marker lands at the current aim, and whether the preview meets the wall or the
    // door before the ground.
    engine::Vector3 Marker(bool* throughGate = nullptr) {
        Slingshot& s = sling();
        SlingshotExtension::DrawTrajectory(s);
        const TrajectoryLine& line = *s.view->trajectoryView;
        const auto ground = static_cast<uint32_t>(s.view->trajectotyMarkerGroundMask);
        const auto point = [&](int i) { return line.GetPoint(i); };
        const auto any = SlingshotExtension::FirstGroundHit(line.GetCount(), point, ground | kWallAndDoor);
        const engine::Vector3 marker = s.view->trajectoryMarker->position();
        if (throughGate != nullptr) *throughGate = !any || glm::length(*any - marker) > 1e-3f;
        return marker;
    }

    // The consent screen may come up over the battle when the advert SDK reports late; it is a
    // modal the player answers, not part of the HUD.
    static bool UnderModal(const engine::Transform& t) {
        for (const engine::Transform* p = &t; p != nullptr; p = p->parent())
            if (p->gameObject().name() == "GdrpScreen") return true;
        return false;
    }

    // The screen rects (pixels, origin bottom-left) of the drawn HUD panels of the battle screen:
    // every visible image of the canvas smaller than half the screen (not a backdrop).
    std::vector<engine::UiRect> HudPanels(const Shape& shape) {
        std::vector<engine::UiRect> panels;
        for (engine::Image* image : engine::FindObjectsOfType<engine::Image>(false)) {
            if (!image->isActiveAndEnabled() || image->color.a < 0.05f) continue;
            if (UnderModal(image->transform())) continue;
            const engine::Canvas* owner = image->GetComponentInParent<engine::Canvas>();
            const std::optional<engine::UiRect> rect = engine::CanvasRectOf(image->transform());
            if (owner == nullptr || owner->worldSpace() || !rect) continue;
            const float scale = owner->scaleFactor();
            const engine::UiRect px{rect->min * scale, rect->size * scale};
            if (px.size.x * px.size.y > 0.5f * static_cast<float>(shape.width * shape.height)) continue;
            panels.push_back(px);
        }
        return panels;
    }

    // Why `world` is not plainly visible in the window: empty when it is on screen (`margin` px in),
    // clear of the loaded item by `clear` px and under no HUD panel.
    std::string Hidden(const engine::Vector3& world, const Shape& shape, float margin, float clear,
                       const std::vector<engine::UiRect>& panels) {
        const engine::Camera& camera = *engine::Camera::main();
        const engine::Vector3 p = camera.WorldToScreenPoint(world);
        char at[64];
        std::snprintf(at, sizeof at, " at (%.0f, %.0f)", p.x, p.y);
        if (!(p.z > 0 && p.x >= margin && p.x <= shape.width - margin && p.y >= margin &&
              p.y <= shape.height - margin))
            return std::string("off screen") + at;
        const engine::Vector3 load = camera.WorldToScreenPoint(sling().view->rabberPoint->position());
        if (glm::length(engine::Vector2(p.x - load.x, p.y - load.y)) < clear)
            return std::string("behind the loaded slingshot") + at;
        for (const engine::UiRect& panel : panels)
            if (panel.Contains(engine::Vector2(p.x, p.y))) return std::string("under a HUD panel") + at;
        return "";
    }
};

TEST_P(CameraAimTest, TheMarkerReachesTheDoorAndTheFarthestWavePointInPlainSight) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(LevelScene(GetParam()) + " at " + std::to_string(shape.width) + "x" +
                     std::to_string(shape.height));
        engine::Screen::SetSize(shape.width, shape.height);
        EnterScene(LevelScene(GetParam()));
        StartBattle();
        harness->StepSeconds(2);  // the slingshot has risen to its place; the HUD is laid out
        ASSERT_GE(SlingshotEntity(), 0);
        ASSERT_TRUE(world().Get<CameraControll>(SlingshotEntity()).isInit);
        const SceneData& data = *startup->sceneData;
        const CameraConfig& config = data.cameraConfig;
        const float maxV = config.maxAngleVertical, maxH = config.maxAngleHorizontal;
        SlingshotExtension::SetPreviewActive(sling(), true);
        const std::vector<engine::UiRect> panels = HudPanels(shape);
        ASSERT_FALSE(panels.empty());
        const float clear = 0.12f * static_cast<float>(shape.height);  // px around the load

        // A third of the screen height of drag sweeps the whole pitch range.
        const float dragPixels = 2 * maxV / (config.sensitivity * engine::Input::AxisPerPixel());
        EXPECT_GT(dragPixels, 0.25f * shape.height);
        EXPECT_LT(dragPixels, 0.42f * shape.height);

        // The spot in front of the door, and the wave points.
        const engine::Vector3 door = data.door->position();  // the middle of its field face
        const engine::Vector3 frontOfDoor = door + engine::Vector3(0, 0, 1);
        const engine::Vector3 pouch = sling().view->rabberPoint->position();
        const auto horizontal = [](const engine::Vector3& a, const engine::Vector3& b) {
            return glm::length(engine::Vector2(a.x - b.x, a.z - b.z));
        };

        // Full pitch-down: the marker lands 0.5-2 m in front of the door, over the wall.
        Aim(maxV, 0);
        bool throughGate = false;
        const engine::Vector3 near = Marker(&throughGate);
        EXPECT_FALSE(throughGate) << "the near shot meets the wall or the door";
        EXPECT_GT(near.z - door.z, 0.5f) << "full pitch-down lands at the door";
        EXPECT_LT(near.z - door.z, 2.0f)
            << "full pitch-down lands " << near.z - door.z << " m in front of the door";
        EXPECT_LT(std::abs(near.x - door.x), 1.0f);
        EXPECT_EQ(Hidden(frontOfDoor, shape, 10, clear, panels), "")
            << "the ground in front of the door at full pitch-down";
        EXPECT_EQ(Hidden(near, shape, 10, clear, panels), "") << "the marker at full pitch-down";

        // Full pitch-up, turned towards each wave point: the marker lands past it; the wave points
        // are on screen.
        for (const auto& point : data.enemyWavePoints) {
            const engine::Vector3 at = point->transform().position();
            const float bearing = engine::math::kRad2Deg * std::atan2(at.x - pouch.x, at.z - pouch.z);
            EXPECT_LE(std::abs(bearing), maxH)
                << "the yaw clamp does not reach " << point->gameObject().name();
            Aim(-maxV, std::clamp(bearing, -maxH, maxH));
            const engine::Vector3 far = Marker();
            EXPECT_NE(far, SlingshotExtension::kMarkerParking) << "the far preview meets no ground";
            EXPECT_GT(horizontal(far, pouch), horizontal(at, pouch))
                << point->gameObject().name() << " is out of reach";
            EXPECT_EQ(Hidden(at + engine::Vector3(0, 1, 0), shape, 0, 0, {}), "")
                << point->gameObject().name();
        }

        // The rest aim: the ground in front of the door and the centre wave point are in sight.
        Aim(0, 0);
        Marker();
        EXPECT_EQ(Hidden(frontOfDoor, shape, 10, clear, panels), "")
            << "the ground in front of the door at rest";
        EXPECT_EQ(Hidden(data.enemyWavePoints.front()->transform().position() + engine::Vector3(0, 1, 0),
                         shape, 0, 0, {}),
                  "")
            << "the centre wave point at rest";

        // Every corner and edge of the clamps: the preview finds the ground before the gate and
        // the marker shows away from the load.
        for (float pitch : {-maxV, 0.0f, maxV}) {
            for (float yaw : {-maxH, 0.0f, maxH}) {
                Aim(pitch, yaw);
                const engine::Vector3 marker = Marker(&throughGate);
                EXPECT_NE(marker, SlingshotExtension::kMarkerParking) << "pitch " << pitch << " yaw " << yaw;
                EXPECT_FALSE(throughGate) << "pitch " << pitch << " yaw " << yaw;
                EXPECT_EQ(Hidden(marker, shape, 20, clear, {}), "")
                    << "marker at pitch " << pitch << " yaw " << yaw;
                if (shape.height > shape.width)  // one window's figures are enough for the log
                    std::printf("%s pitch %+5.1f yaw %+5.1f: marker (%5.1f, %5.1f), %.1f m from the door\n",
                                LevelScene(GetParam()).c_str(), pitch, yaw, marker.x, marker.z,
                                marker.z - door.z);
            }
        }
        harness.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, CameraAimTest, ::testing::Range(0, gstest::LevelFixture::kLevelCount),
                         [](const auto& test) { return "Level" + std::to_string(test.param + 1); });

}  // namespace
}  // namespace Client
