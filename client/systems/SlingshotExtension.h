// SlingshotExtension: the slingshot operations the systems share - creating the slingshot entity,
// the launch list step, the reload queries, the first set-up and the launch of both control
// schemes, and the trajectory preview with its landing marker.
//
// The launch list is the first N = GetUnlockUnitsCount entries of PlayerExperienceConfig.lockItems;
// queueId only ever moves by AddQueueId, so it stays in 0..N-1. An empty list (N = 0) leaves
// queueId at 0 and logs an error instead of dividing by zero; loading then has nothing to read and
// must check for itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "client/components/SlingshotComponents.h"
#include "client/config/Config.h"
#include "client/config/PlayerExperienceConfig.h"
#include "client/config/SceneData.h"
#include "client/services/PlayerSaves.h"
#include "client/view/LaunchArc.h"
#include "engine/ecs/World.h"

namespace Client {

struct SlingshotExtension {
    static constexpr int kTrajectoryPointCount = 13;
    static constexpr PreviewTiming kTrajectoryTiming{0.15f, 0.1f};  // 0.15 s apart, the first at 0.1 s
    static constexpr int kFirstQueueStepMax = 9;  // a battle starts 0..9 entries into the list
    static inline const engine::Vector3 kMarkerParking{0, 100, 0};  // no ground under the preview

    // The battle start's slingshot: one entity with a Slingshot on the scene's view (may be empty),
    // a CameraControll at rest and the control scheme Config.playerControllType names (A or B;
    // any other value gets none, so the slingshot cannot be aimed). Returns the entity.
    static int CreateSlingshot(engine::ecs::World& world, const SceneData& sceneData, const Config& config);

    // Seconds of reload left; 0 when charged.
    static float GetCooldown(engine::ecs::World& world, int entity);
    static bool IsCharged(engine::ecs::World& world, int entity);

    // queueId = (queueId + amount) mod N.
    static void AddQueueId(Slingshot& slingshot, const PlayerSaves& playerSaves,
                           const PlayerExperienceConfig* config, int amount);

    // First frame of a control scheme: start empty and reloading, at a random place of the list.
    static void FirstSetup(engine::ecs::World& world, int entity, Slingshot& slingshot,
                           const PlayerSaves& playerSaves, const PlayerExperienceConfig* config);
    // Reload finished: ask for the current entry to be loaded and keep it in the pouch.
    static void RequestLoad(engine::ecs::World& world, int entity, const Slingshot& slingshot);
    // Launch what is loaded, move to the next entry and start reloading.
    static void Launch(engine::ecs::World& world, int entity, Slingshot& slingshot,
                       const PlayerSaves& playerSaves, const PlayerExperienceConfig* config);

    // Shows or hides the trajectory line and the landing marker; showing resets the point count.
    // These skip a slingshot without a view and a view's missing parts.
    static void SetPreviewActive(const Slingshot& slingshot, bool active);
    static void SetStretched(const Slingshot& slingshot, bool stretched);  // animator "isStretched"
    // Fills the preview from the rubber point along the view's forward axis and places the marker.
    static void DrawTrajectory(const Slingshot& slingshot);
    // Moves the marker to the first hit of the preview's segments on the ground mask, or parks it.
    static void TrajectoryMarkerUpdatePosition(const Slingshot& slingshot);
    // The marker's rule on any path: the first crossing of the segments point(0)..point(count - 1) with a
    // collider on `mask`, or nothing. `segment` receives i of the crossed segment point(i - 1)..point(i).
    // The autoplay bot predicts the marker with it for camera turns it has not made yet.
    static std::optional<engine::Vector3> FirstGroundHit(int count,
                                                         const std::function<engine::Vector3(int)>& point,
                                                         uint32_t mask, int* segment = nullptr);
};

}  // namespace Client
