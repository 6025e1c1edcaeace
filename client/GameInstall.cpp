#include "client/GameInstall.h"

#include "client/autoplay/Autoplay.h"
#include "client/debug/GameDebugWindow.h"
#include "client/debug/HotReloadNotice.h"
#include "client/services/ads/RegisterAdsTypes.h"
#include "client/view/GameStartup.h"
#include "engine/anim/AnimationModule.h"
#include "engine/audio/AudioModule.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/sdk/runtime/SdkModule.h"
#include "engine/ui/UiModule.h"

namespace Client {

void InstallGame(const GameInstallOptions& options) {
    if (options.autoplay) InstallAutoplay();
    engine::sdk::InstallSdk();
    RegisterAdsTypes();
    engine::physics::RegisterPhysicsModule();
    engine::nav::RegisterNavModule();
    engine::RegisterAnimationModule();
    engine::RegisterRenderAndUi();
    engine::RegisterAudioModule();
    InstallGameDebugWindow();
    InstallHotReload();
    GameStartup::InstallPoolRecall();
}

}  // namespace Client
