#include "client/services/ads/RegisterAdsTypes.h"

#include "client/services/AdsService.h"
#include "client/services/AdsServiceDebugButton.h"
#include "client/services/NetServicesInit.h"
#include "engine/scene/Reflection.h"

namespace Client {

void RegisterAdsTypes() {
    // Registered on demand rather than during static initialisation: nothing else references
    // these object files, so a static registration could be dropped by the linker.
    static const bool registered = [] {
        engine::RegisterComponent<AdsService>("AdsService");
        engine::RegisterComponent<AdsServiceDebugButton>("AdsServiceDebugButton");
        engine::RegisterComponent<NetServicesInit>("NetServicesInit");
        return true;
    }();
    (void)registered;
}

}  // namespace Client
