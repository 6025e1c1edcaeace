/*
 * Drives the slingshot through two states, Idle and Stretched, from the mouse button. Each pass
 * does any first setup, advances the state clock, turns a reload event into a load request, and
 * then runs one state's branch. The entry steps behind needStateInit switch the preview, the
 * stretch pose and the camera lock together, so they stay in step with the state.
 */
#include "client/systems/SlingshotControllASystem.h"

#include "client/systems/SlingshotExtension.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"

namespace Client {

void SlingshotControllASystem::Run() {
    const PlayerExperienceConfig* experience = _config->playerExperience.get();
    for (auto e : *_filter) {
        Slingshot& slingshot = _filter->Get1(e);
        CameraControll& camera = _filter->Get2(e);
        SlingshotControllA& control = _filter->Get3(e);
        // Comes before the charge test below: the setup attaches SlingshotReload, so a new
        // slingshot counts as not charged.
        if (slingshot.needInit)
            SlingshotExtension::FirstSetup(*_world, e, slingshot, *_playerSaves, experience);
        control.stateTime += engine::Time::DeltaTime();
        const bool reloadEvent = _world->Has<SlingshotReloadEvent>(e);
        if (reloadEvent) SlingshotExtension::RequestLoad(*_world, e, slingshot);

        if (control.state == SlingshotControllState::Idle) {
            if (control.needStateInit) {
                SlingshotExtension::SetPreviewActive(slingshot, false);
                SlingshotExtension::SetStretched(slingshot, false);
                camera.isLock = true;
                control.needStateInit = false;
            }
            // Taken while reloading too: the player may aim before the load arrives.
            if (engine::Input::GetMouseButtonDown(0)) control.SetState(SlingshotControllState::Stretched);
        } else {
            if (control.needStateInit) {
                SlingshotExtension::SetStretched(slingshot, true);
                SlingshotExtension::SetPreviewActive(slingshot, true);
                camera.isLock = false;
                control.needStateInit = false;
            }
            // Must follow the entry step, because switching the preview on sets the number of
            // points that the line draws.
            SlingshotExtension::DrawTrajectory(slingshot);
            const SlingshotView* view = slingshot.view.get();
            const float minTime =
                view != nullptr ? view->stretchedStateDurationMin : SlingshotView{}.stretchedStateDurationMin;
            // Launching in the reload event's frame would delete the SlingshotProjectileUpdate
            // that RequestLoad has just added and leave a shot command beside the load command.
            if (!engine::Input::GetMouseButton(0) && control.stateTime >= minTime && !reloadEvent) {
                if (SlingshotExtension::IsCharged(*_world, e))
                    SlingshotExtension::Launch(*_world, e, slingshot, *_playerSaves, experience);
                control.SetState(SlingshotControllState::Idle);
            }
        }
    }
}

}  // namespace Client
