// The landing marker against where a launch really comes down, on a shipped level with the camera
// held still: for each launch item (a soldier, an arrow volley, a stone) at the lowest, the rest and
// the highest pitch and at both yaw clamps and straight ahead, the load first touches the ground
// within a metre of the marker, and a soldier also comes to rest there rather than sliding on.
// One item per load (units level 0), so the load flies exactly along the preview; the wave points
// are switched off, so the ground is the first thing a launch meets.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <set>
#include <tuple>

#include "client/components/ProjectileComponents.h"
#include "client/config/Idents.h"
#include "client/systems/SlingshotExtension.h"
#include "client/view/CharacterRagdoll.h"
#include "client/view/CharacterRagdollWrapper.h"
#include "client/view/EnemyWavePoint.h"
#include "client/view/SlingshotView.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

using Type = PlayerLockItemConfig::Type;

constexpr float kContactTolerance = 1.0f;  // metres, horizontal: first ground contact vs marker
constexpr float kRestTolerance = 1.5f;     // metres: where a soldier lies when it starts to stand up

struct Landing {
    engine::Vector3 contact{0};           // stone: contact point; arrow: hit point; soldier: its pelvis
    std::optional<engine::Vector3> rest;  // soldier: its pelvis when it begins to stand up
};

// (item, pitch, yaw); pitch and yaw in units of the level's clamps: -1, 0 or +1 (pitch +1 is down).
using Case = std::tuple<Type, int, int>;

class LandingTest : public gstest::LevelFixture, public ::testing::WithParamInterface<Case> {
protected:
    Slingshot& sling() { return world().Get<Slingshot>(SlingshotEntity()); }

    void Launch() {
        SlingshotExtension::Launch(world(), SlingshotEntity(), sling(), *save().playerSaves,
                                   startup->config->playerExperience.get());
    }

    // Runs frames until the slingshot is charged with a load of `type`, launching any other load.
    bool LoadUntil(Type type) {
        for (int frame = 0; frame < 3000; ++frame) {
            Slingshot& s = sling();
            if (!s.projectlineTransforms.empty() &&
                SlingshotExtension::IsCharged(world(), SlingshotEntity())) {
                if (s.queueType == type) return true;
                Launch();
            }
            harness->Step();
        }
        return false;
    }

    // Turns the rig to the offset and leaves it there: the camera system is locked while idle.
    void HoldAim(float pitch, float yaw) {
        CameraControll& control = world().Get<CameraControll>(SlingshotEntity());
        control.offset = engine::Vector2(pitch, yaw);
        startup->sceneData->cameraTransform->SetRotation(engine::math::Euler(
            engine::Vector3(control.defaultRotate2.x + pitch, control.defaultRotate2.y + yaw, 0)));
    }

    // Whether the event is one of `load`'s colliders meeting ground.
    static bool TouchesGround(const engine::physics::ContactEvent& e,
                              const std::set<const engine::Collider*>& load) {
        if (e.type != engine::physics::ContactEventType::CollisionEnter) return false;
        const auto* a = static_cast<const engine::Collider*>(e.userA);
        const auto* b = static_cast<const engine::Collider*>(e.userB);
        for (auto [mine, other] : {std::pair(a, b), std::pair(b, a)})
            if (load.contains(mine) && other->gameObject().layer() == Idents::Layers::GroundId) return true;
        return false;
    }

    // Launches the load and follows it to the ground; nothing when it lands nowhere in 5 s.
    std::optional<Landing> LaunchAndFollow(Type type) {
        Slingshot& s = sling();
        std::set<const engine::Collider*> load;  // for a soldier, its pelvis
        CharacterRagdollWrapper* body = nullptr;
        if (type == Type::Unit) {
            body = s.characters.at(0).get();
            load.insert(body->checkVelocityBody->GetComponent<engine::Collider>());
        } else if (type == Type::Stone) {
            load.insert(s.projectlineTransforms.at(0)->GetComponent<engine::Collider>());
        }
        Launch();
        harness->Step();  // the shot leaves in this frame's pipeline
        engine::Ref<engine::Transform> arrowObject;
        int arrow = -1;
        if (type == Type::Arrow) {
            auto& arrows = world().GetFilter<engine::ecs::Filter<engine::ecs::Inc<Arrow>>>();
            if (arrows.Count() != 1) return std::nullopt;
            arrow = arrows.Entity(0);
            arrowObject = world().Get<Arrow>(arrow).transform;
        }
        const auto& physics = engine::physics::PhysicsModule::Find()->world();
        for (int frame = 0; frame < 250; ++frame) {
            if (type == Type::Arrow) {
                if (!world().Has<Arrow>(arrow) && arrowObject) return Landing{arrowObject->position(), {}};
            } else {
                for (const auto& e : physics.Events()) {
                    if (!TouchesGround(e, load)) continue;
                    if (type == Type::Stone) return Landing{e.point, {}};
                    Landing landing{body->checkVelocityBody->position(), {}};
                    const CharacterRagdoll& ragdoll = *body->ragdoll1;
                    for (int k = 0; k < 500 && ragdoll.state() == CharacterRagdoll::State::Puppet; ++k)
                        harness->Step();
                    if (ragdoll.state() != CharacterRagdoll::State::Puppet)
                        landing.rest = body->checkVelocityBody->position();
                    return landing;
                }
            }
            harness->Step();
        }
        return std::nullopt;
    }
};

float Horizontal(const engine::Vector3& a, const engine::Vector3& b) {
    return glm::length(engine::Vector2(a.x - b.x, a.z - b.z));
}

TEST_P(LandingTest, TheLoadComesDownAtTheMarker) {
    const auto [type, pitch, yaw] = GetParam();
    EnterScene(LevelScene(0));
    save().playerSaves->openUnitsCount = 3;  // soldier, arrow volley, stone
    save().upgradeSaves->unitsLevel = 0;
    for (auto& point : startup->sceneData->enemyWavePoints) point->isActive = false;
    StartBattle();
    harness->StepSeconds(2);  // the slingshot has risen to its place
    ASSERT_TRUE(LoadUntil(type));
    const CameraConfig& camera = startup->sceneData->cameraConfig;
    HoldAim(static_cast<float>(pitch) * camera.maxAngleVertical,
            static_cast<float>(yaw) * camera.maxAngleHorizontal);
    harness->Step();  // the load follows the rubber point to the new aim
    Slingshot& s = sling();
    SlingshotExtension::SetPreviewActive(s, true);
    SlingshotExtension::DrawTrajectory(s);
    const engine::Vector3 marker = s.view->trajectoryMarker->position();
    ASSERT_NE(marker, SlingshotExtension::kMarkerParking);

    const std::optional<Landing> landing = LaunchAndFollow(type);
    ASSERT_TRUE(landing.has_value()) << "the load never touched the ground";
    std::printf("item %d pitch %+d yaw %+d: marker (%5.2f, %5.2f), first contact (%5.2f, %5.2f) %.2f m off",
                int(type), pitch, yaw, marker.x, marker.z, landing->contact.x, landing->contact.z,
                Horizontal(landing->contact, marker));
    if (landing->rest)
        std::printf(", at rest (%5.2f, %5.2f) %.2f m off", landing->rest->x, landing->rest->z,
                    Horizontal(*landing->rest, marker));
    std::printf("\n");
    EXPECT_LT(Horizontal(landing->contact, marker), kContactTolerance) << "first ground contact";
    if (type == Type::Unit) {
        ASSERT_TRUE(landing->rest.has_value()) << "the soldier never came to rest";
        EXPECT_LT(Horizontal(*landing->rest, marker), kRestTolerance) << "where the soldier lies down";
    }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    static const char* items[] = {"Soldier", "Arrow", "Stone"};
    static const char* pitches[] = {"Highest", "Rest", "Lowest"};
    static const char* yaws[] = {"Left", "Ahead", "Right"};
    const auto [type, pitch, yaw] = info.param;
    return std::string(items[static_cast<int>(type)]) + pitches[pitch + 1] + yaws[yaw + 1];
}

INSTANTIATE_TEST_SUITE_P(ItemPitchYaw, LandingTest,
                         ::testing::Combine(::testing::Values(Type::Unit, Type::Arrow, Type::Stone),
                                            ::testing::Values(1, 0, -1), ::testing::Values(-1, 0, 1)),
                         CaseName);

}  // namespace
}  // namespace Client
