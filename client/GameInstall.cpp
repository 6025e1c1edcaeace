/*
 * Connects the engine's modules and the client's own services in one call, and supplies the camera
 * data that animation detail depends on. The sequence inside the installer is itself the contract,
 * so moving a line changes behaviour. The viewer callback is handed over as a function and reads
 * the main camera afresh whenever it is called.
 */
#include "client/GameInstall.h"

#include <cmath>

#include "client/autoplay/Autoplay.h"
#include "client/debug/GameDebugWindow.h"
#include "client/debug/HotReloadNotice.h"
#include "client/services/ads/RegisterAdsTypes.h"
#include "client/view/GameStartup.h"
#include "engine/anim/AnimationModule.h"
#include "engine/audio/AudioModule.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/Camera.h"
#include "engine/sdk/runtime/SdkModule.h"
#include "engine/ui/UiModule.h"

namespace Client {

namespace {

// The main camera's view for the animation level of detail.
bool MainCameraViewer(engine::AnimationViewer& viewer) {
    const engine::Camera* camera = engine::Camera::main();
    // With no main camera, viewer is left untouched and false tells the caller not to use it.
    if (camera == nullptr) return false;
    const engine::CameraView view = camera->View();
    viewer.position = view.position;
    viewer.right = view.rotation * engine::Vector3(1, 0, 0);
    viewer.up = view.rotation * engine::Vector3(0, 1, 0);
    viewer.forward = view.forward();
    // A 60 degree view gives tan(30) = 0.577; at aspect 1.5 the half width is 0.866.
    viewer.tanHalfHeight = std::tan(glm::radians(view.fieldOfView) * 0.5f);
    viewer.tanHalfWidth = viewer.tanHalfHeight * view.aspect();
    return true;
}

}  // namespace

void InstallGame(const GameInstallOptions& options) {
    if (options.autoplay) InstallAutoplay();
    engine::sdk::InstallSdk();
    RegisterAdsTypes();
    engine::physics::RegisterPhysicsModule();
    engine::nav::RegisterNavModule();
    engine::RegisterAnimationModule();
    engine::AnimationModule::SetViewerSource(MainCameraViewer);
    engine::RegisterRenderAndUi();
    engine::RegisterAudioModule();
    InstallGameDebugWindow();
    InstallHotReload();
    GameStartup::InstallPoolRecall();
}

}  // namespace Client
