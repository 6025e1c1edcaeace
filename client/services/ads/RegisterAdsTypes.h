// Registers the advert and analytics start-up types with the type registry so that templates and
// scenes can name them: the AdsService, AdsServiceDebugButton and NetServicesInit components.
// Safe to call more than once; the game calls it before loading a scene.
#pragma once

namespace Client {

void RegisterAdsTypes();

}  // namespace Client
