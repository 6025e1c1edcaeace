#include "client/GameInstall.h"

#include <algorithm>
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

// The main camera's view for the animation level of detail; a little wider than the screen so
// that a unit just past its edge is not seen mid-step when the camera turns.
bool MainCameraViewer(engine::AnimationViewer& viewer) {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return false;
    const engine::CameraView view = camera->View();
    const float halfTan = std::tan(glm::radians(view.fieldOfView) * 0.5f);
    const float aspect = std::max(view.aspect(), 1.0f / std::max(view.aspect(), 1e-3f));
    const float halfAngle = std::atan(halfTan * std::sqrt(1.0f + aspect * aspect)) + glm::radians(10.0f);
    viewer.position = view.position;
    viewer.forward = view.forward();
    viewer.cosHalfAngle = std::cos(std::min(halfAngle, glm::radians(179.0f)));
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
