/*
 * Keeps the slingshot's state as components on one entity and moves it through its cycle.
 * FirstSetup starts a reload; once that is over, RequestLoad asks for the current entry, and
 * Launch fires it, steps the queue and starts the next reload. The presence of SlingshotReload is
 * itself the "not charged" state. The preview functions change only the view's scene objects:
 * DrawTrajectory refills the line, and the landing marker is then found by tracing the line's own
 * points.
 */
#include "client/systems/SlingshotExtension.h"

#include <string>

#include "client/services/GameSound.h"
#include "client/systems/PlayerSavesExtension.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"

namespace Client {

namespace {
const int kIsStretched = engine::AnimStringToHash("isStretched");
}

int SlingshotExtension::CreateSlingshot(engine::ecs::World& world, const SceneData& sceneData,
                                        const Config& config) {
    const int e = world.NewEntity();
    world.Get<Slingshot>(e).Init(sceneData.slingshotView.get());
    world.Get<CameraControll>(e);
    // The tag added here decides which control system's filter matches the entity, so exactly one
    // scheme may be present.
    switch (config.playerControllType) {
        case PlayerControllType::A:
            world.Get<SlingshotControllA>(e);
            break;
        case PlayerControllType::B:
            world.Get<SlingshotControllB>(e);
            break;
        default:
            engine::Log::Warning("SlingshotExtension.CreateSlingshot: playerControllType " +
                                 std::to_string(static_cast<int>(config.playerControllType)) +
                                 " is neither A nor B; the slingshot gets no control");
    }
    if (!sceneData.slingshotView)
        engine::Log::Warning("SlingshotExtension.CreateSlingshot: SceneData.slingshotView is not set");
    return e;
}

float SlingshotExtension::GetCooldown(engine::ecs::World& world, int entity) {
    // Has must come first: Get adds a missing component, so an unguarded read would itself put a
    // charged slingshot into reload.
    return world.Has<SlingshotReload>(entity) ? world.Get<SlingshotReload>(entity).timer : 0.0f;
}

bool SlingshotExtension::IsCharged(engine::ecs::World& world, int entity) {
    return !world.Has<SlingshotReload>(entity);
}

void SlingshotExtension::AddQueueId(Slingshot& slingshot, const PlayerSaves& playerSaves,
                                    const PlayerExperienceConfig* config, int amount) {
    const int count = config != nullptr ? PlayerSavesExtension::GetUnlockUnitsCount(playerSaves, *config) : 0;
    if (count <= 0) {
        engine::Log::Error("SlingshotExtension.AddQueueId: the launch list is empty (lockItems " +
                           std::to_string(config != nullptr ? config->lockItems.size() : 0) +
                           ", openUnitsCount " + std::to_string(playerSaves.openUnitsCount) + ")");
        slingshot.queueId = 0;
        return;
    }
    // In C++ the remainder keeps the sign of the dividend, so count is added before the second
    // modulo. With 5 entries, stepping +1 from 4 gives 0; stepping -1 from 0 gives -1, then 4.
    slingshot.queueId = ((slingshot.queueId + amount) % count + count) % count;
}

void SlingshotExtension::FirstSetup(engine::ecs::World& world, int entity, Slingshot& slingshot,
                                    const PlayerSaves& playerSaves, const PlayerExperienceConfig* config) {
    const SlingshotView* view = slingshot.view.get();
    world.Get<SlingshotReload>(entity).Init(view != nullptr ? view->cooldownDuration
                                                            : SlingshotView{}.cooldownDuration);
    // The integer range excludes its upper bound, hence the + 1. Draws beyond a short list wrap
    // around: with 4 entries and queueId at 0, a draw of 9 lands on entry 1.
    AddQueueId(slingshot, playerSaves, config, engine::Random::Range(0, kFirstQueueStepMax + 1));
    slingshot.needInit = false;
}

void SlingshotExtension::RequestLoad(engine::ecs::World& world, int entity, const Slingshot& slingshot) {
    // The command takes the id as it is now. The second component puts the entity into the pouch
    // update's filter, where it stays until Launch removes it.
    world.Get<SlingshotCreateProjectileCmd>(entity).Init(slingshot.queueId);
    world.Get<SlingshotProjectileUpdate>(entity);
}

void SlingshotExtension::Launch(engine::ecs::World& world, int entity, Slingshot& slingshot,
                                const PlayerSaves& playerSaves, const PlayerExperienceConfig* config) {
    world.Get<SlingshotShotCmd>(entity);
    // Ends the pouch update for this load; otherwise it would go on pulling the thrown objects
    // back to the rubber point.
    world.Del<SlingshotProjectileUpdate>(entity);
    // The items being thrown were chosen at RequestLoad, so stepping now affects only the next
    // load.
    AddQueueId(slingshot, playerSaves, config, 1);
    const SlingshotView* view = slingshot.view.get();
    world.Get<SlingshotReload>(entity).Init(view != nullptr ? view->cooldownDuration
                                                            : SlingshotView{}.cooldownDuration);
}

void SlingshotExtension::SetPreviewActive(const Slingshot& slingshot, bool active) {
    const SlingshotView* view = slingshot.view.get();
    if (view == nullptr) return;
    if (TrajectoryLine* line = view->trajectoryView.get()) {
        line->gameObject().SetActive(active);
        if (active) line->SetCount(kTrajectoryPointCount);
    }
    if (engine::Transform* marker = view->trajectoryMarker.get()) marker->gameObject().SetActive(active);
}

void SlingshotExtension::SetStretched(const Slingshot& slingshot, bool stretched) {
    const SlingshotView* view = slingshot.view.get();
    if (view == nullptr) return;
    if (engine::Animator* animator = view->animatorr.get()) animator->SetBool(kIsStretched, stretched);
    // There is no check of the previous state, so the sound plays on every call with true; call
    // this on the change, not each frame.
    if (stretched) GameSound::Play(Sfx::SlingStretch);
}

void SlingshotExtension::DrawTrajectory(const Slingshot& slingshot) {
    const SlingshotView* view = slingshot.view.get();
    if (view == nullptr) return;
    TrajectoryLine* line = view->trajectoryView.get();
    const engine::Transform* rubber = view->rabberPoint.get();
    // The launch velocity is the forward axis times throwForce. With 13 points the last one lies
    // at 0.1 + 12 * 0.15 = 1.9 s of flight.
    if (line != nullptr && rubber != nullptr)
        line->SetPositions(
            {rubber->position(), view->transform().forward() * view->throwForce, engine::Physics::gravity()},
            kTrajectoryTiming);
    // Must follow SetPositions, because the marker is traced along the points just written.
    TrajectoryMarkerUpdatePosition(slingshot);
}

void SlingshotExtension::TrajectoryMarkerUpdatePosition(const Slingshot& slingshot) {
    const SlingshotView* view = slingshot.view.get();
    if (view == nullptr) return;
    engine::Transform* marker = view->trajectoryMarker.get();
    const TrajectoryLine* line = view->trajectoryView.get();
    if (marker == nullptr) return;
    if (line != nullptr) {
        const auto mask = static_cast<uint32_t>(view->trajectotyMarkerGroundMask);
        if (const std::optional<engine::Vector3> hit = FirstGroundHit(
                line->GetCount(), [line](int i) { return line->GetPoint(i); }, mask)) {
            marker->SetPosition(*hit);
            return;
        }
    }
    marker->SetPosition(kMarkerParking);
}

// Tests the straight chords between neighbouring points in path order, so the first hit is the
// earliest along the path; 13 points make 12 chords. Anything before point(0) is not tested, and
// `segment` is left untouched when nothing is hit.
std::optional<engine::Vector3> SlingshotExtension::FirstGroundHit(
    int count, const std::function<engine::Vector3(int)>& point, uint32_t mask, int* segment) {
    if (count < 2) return std::nullopt;
    engine::Vector3 previous = point(0);
    for (int i = 1; i < count; ++i) {
        const engine::Vector3 next = point(i);
        engine::RaycastHit hit;
        if (engine::Physics::Linecast(previous, next, mask, &hit)) {
            if (segment != nullptr) *segment = i;
            return hit.point;
        }
        previous = next;
    }
    return std::nullopt;
}

}  // namespace Client
