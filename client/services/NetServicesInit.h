// NetServicesInit: starts the analytics-side SDKs once per process and reports advert revenue.
// It sits on the persistent services object next to AdsService, which starts the mediation SDK;
// the mediation SDK's "initialised" notification is what starts everything else:
//   1. the social SDK;
//   2. the analytics reporter's object (kept across scene loads);
//   3. the third analytics SDK's object (kept), then that SDK;
//   4. 1.5 s of real time later (also at time scale 0), the attribution SDK's object (kept).
// Any exception in 1-4 is logged and ends that batch; "NetServicesInit.OnInitializedEvent" is
// logged in every case. The revenue analytics SDK is started independently, after its
// dependency check, and every revenue callback of the mediation SDK becomes one purchase event.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Coroutine.h"
#include "engine/scene/Template.h"
#include "engine/sdk/AdsSdkTypes.h"
#include "engine/sdk/AnalyticsParams.h"
#include "engine/sdk/SdkEvent.h"

namespace Client {

class NetServicesInit final : public engine::Behaviour {
public:
    static constexpr float kAttributionDelaySeconds = 1.5f;  // real time after the SDKs start

    engine::AssetRef<engine::Template> analyticsReporterPrefab;  // carries the analytics reporter
    engine::AssetRef<engine::Template> attributionPrefab;        // carries the attribution SDK
    engine::AssetRef<engine::Template> thirdAnalyticsPrefab;     // carries the third analytics SDK

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

    // The purchase-event parameters for one revenue callback, in the order they are reported.
    static engine::sdk::AnalyticsParams RevenueParams(const std::string& adUnitId,
                                                      const engine::sdk::AdInfo& adInfo);

    template <class V>
    void Reflect(V& v) {
        v("analyticsReporterPrefab", analyticsReporterPrefab);
        v("attributionPrefab", attributionPrefab);
        v("thirdAnalyticsPrefab", thirdAnalyticsPrefab);
    }

private:
    void OnSdkInitializedEvent();
    void OnAdRevenuePaidEvent(const std::string& adUnitId, const engine::sdk::AdInfo& adInfo);
    engine::Coroutine StartAttributionLater();

    std::vector<engine::sdk::ListenerId> _revenueListeners;  // interstitial, rewarded, medium rectangle
    engine::sdk::ListenerId _initializedListener = 0;
};

}  // namespace Client
