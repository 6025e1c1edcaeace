/*
 * Lets the slingshot's charge, more than the player's press, decide when it is ready to aim. A
 * reload event requests the load and shows the preview, the trajectory is redrawn while charged,
 * and a release launches and hides the preview again. The state mainly controls the stretch pose
 * and whether a release is looked at.
 */
#include "client/systems/SlingshotControllBSystem.h"

#include "client/systems/SlingshotExtension.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"

namespace Client {

void SlingshotControllBSystem::Run() {
    const PlayerExperienceConfig* experience = _config->playerExperience.get();
    for (auto e : *_filter) {
        Slingshot& slingshot = _filter->Get1(e);
        CameraControll& camera = _filter->Get2(e);
        SlingshotControllB& control = _filter->Get3(e);
        if (slingshot.needInit)
            SlingshotExtension::FirstSetup(*_world, e, slingshot, *_playerSaves, experience);
        control.stateTime += engine::Time::DeltaTime();
        if (_world->Has<SlingshotReloadEvent>(e)) {
            SlingshotExtension::RequestLoad(*_world, e, slingshot);
            SlingshotExtension::SetPreviewActive(slingshot, true);
        }
        // Read once, after FirstSetup and before Launch, since both attach SlingshotReload and so
        // change the answer. The trajectory and the release test therefore agree within a frame.
        const bool charged = SlingshotExtension::IsCharged(*_world, e);
        if (charged) SlingshotExtension::DrawTrajectory(slingshot);
        camera.isLock = !engine::Input::GetMouseButton(0);

        if (control.state == SlingshotControllState::Idle) {
            if (control.needStateInit) {
                SlingshotExtension::SetStretched(slingshot, false);
                control.needStateInit = false;
            }
            if (control.stateTime > kIdleDuration) control.SetState(SlingshotControllState::Stretched);
        } else {
            if (control.needStateInit) {
                SlingshotExtension::SetStretched(slingshot, true);
                control.needStateInit = false;
            }
            // The release is an edge that lasts one frame, so one that arrives while Idle or
            // uncharged is lost, and the player has to press and lift again.
            if (engine::Input::GetMouseButtonUp(0) && charged) {
                SlingshotExtension::Launch(*_world, e, slingshot, *_playerSaves, experience);
                SlingshotExtension::SetPreviewActive(slingshot, false);
                control.SetState(SlingshotControllState::Idle);
            }
        }
    }
}

}  // namespace Client
