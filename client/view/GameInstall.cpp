/*
 * Makes the installation calls in a fixed sequence: SDK and ad types first, then physics,
 * navigation, animation, render with UI, and audio, with the debug window and hot reload last. No
 * results are checked here.
 */
#include "client/view/GameInstall.h"

#include "client/debug/GameDebugWindow.h"
#include "client/debug/HotReloadNotice.h"
#include "client/services/ads/RegisterAdsTypes.h"
#include "engine/anim/AnimationModule.h"
#include "engine/audio/AudioModule.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/sdk/runtime/SdkModule.h"
#include "engine/ui/UiModule.h"

namespace Client {

void InstallGame() {
    engine::sdk::InstallSdk();
    RegisterAdsTypes();
    engine::physics::RegisterPhysicsModule();
    engine::nav::RegisterNavModule();
    engine::RegisterAnimationModule();
    engine::RegisterRenderAndUi();
    engine::RegisterAudioModule();
    InstallGameDebugWindow();
    InstallHotReload();
}

}  // namespace Client
