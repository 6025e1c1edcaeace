/*
 * Connects the mediation SDK's notifications to the analytics SDKs. Start begins the revenue
 * analytics check and waits for the mediation SDK to initialise, which sets off the remaining
 * start-up, the last step of it in a delayed coroutine. Revenue callbacks take a separate path,
 * from the three advert formats to one purchase event each. The revenue listeners live from
 * OnEnable to OnDisable and the initialisation listener from Start to OnDestroy, so while disabled
 * the component reports no revenue but can still start the SDKs.
 */
#include "client/services/NetServicesInit.h"

#include <exception>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/RevenueAnalytics.h"
#include "engine/sdk/SocialSdk.h"
#include "engine/sdk/ThirdAnalyticsSdk.h"

namespace Client {

using engine::Log;
using engine::sdk::AdsMediationSdk;
using engine::sdk::DependencyStatus;
using engine::sdk::RevenueAnalytics;

namespace {

AdsMediationSdk& Sdk() {
    return AdsMediationSdk::Instance();
}

// Instantiating a missing template is a programming error in the services template: it throws,
// so the start-up batch stops and the error is logged with the others.
engine::GameObject& InstantiateKept(const engine::AssetRef<engine::Template>& prefab, const char* field) {
    if (!prefab)
        throw std::invalid_argument(std::string("NetServicesInit: the template ") + field + " is not set");
    engine::GameObject* object = engine::Instantiate(prefab);
    if (object == nullptr)
        throw std::runtime_error(std::string("NetServicesInit: instantiating ") + field + " (" +
                                 prefab.path() + ") failed");
    // Without this the object would be destroyed with the scene that was active when the SDK
    // initialised.
    engine::DontDestroyOnLoad(*object);
    return *object;
}

}  // namespace

void NetServicesInit::OnEnable() {
    auto onRevenue = [this](const std::string& adUnitId, const engine::sdk::AdInfo& info) {
        OnAdRevenuePaidEvent(adUnitId, info);
    };
    // The ids are stored in the order interstitial, rewarded, medium rectangle, and OnDisable
    // removes them by index, so both lists must change together. The callbacks capture this and
    // must not outlive the object.
    _revenueListeners = {
        Sdk().interstitial.onAdRevenuePaid.Add(onRevenue),
        Sdk().rewarded.onAdRevenuePaid.Add(onRevenue),
        Sdk().mediumRectangle.onAdRevenuePaid.Add(onRevenue),
    };
}

void NetServicesInit::OnDisable() {
    // The list is empty if OnEnable has not run or the listeners are already removed; indexing it
    // then would read out of bounds.
    if (_revenueListeners.size() == 3) {
        Sdk().interstitial.onAdRevenuePaid.Remove(_revenueListeners[0]);
        Sdk().rewarded.onAdRevenuePaid.Remove(_revenueListeners[1]);
        Sdk().mediumRectangle.onAdRevenuePaid.Remove(_revenueListeners[2]);
    }
    _revenueListeners.clear();
}

void NetServicesInit::Start() {
    // The check's outcome does not depend on this object, so it needs no guard if it is gone by then.
    RevenueAnalytics::CheckAndFixDependenciesAsync([](DependencyStatus status) {
        if (status == DependencyStatus::Available) {
            // Called for its effect of starting the SDK; the returned instance is not needed here.
            RevenueAnalytics::DefaultInstance();
        } else {
            Log::Error("NetServicesInit: could not resolve all revenue analytics dependencies: " +
                       std::string(engine::sdk::ToString(status)));
        }
    });
    _initializedListener =
        Sdk().onSdkInitialized.Add([this](const engine::sdk::SdkConfiguration&) { OnSdkInitializedEvent(); });
}

void NetServicesInit::OnDestroy() {
    Sdk().onSdkInitialized.Remove(_initializedListener);
}

void NetServicesInit::OnSdkInitializedEvent() {
    // The order counts, since a throw skips everything after it: if analyticsReporterPrefab is
    // unset, the social SDK has been started, but the third analytics SDK and the attribution
    // coroutine are not.
    try {
        engine::sdk::SocialSdk::Initialize();
        InstantiateKept(analyticsReporterPrefab, "analyticsReporterPrefab");
        InstantiateKept(thirdAnalyticsPrefab, "thirdAnalyticsPrefab");
        // Comes after its object has been instantiated, so the SDK is not started when that
        // template is missing.
        engine::sdk::ThirdAnalyticsSdk::Initialize();
        StartCoroutine(StartAttributionLater());
    } catch (const std::exception& e) {
        Log::Error(std::string("NetServicesInit.OnSdkInitializedEventException") + e.what());
    }
    Log::Info("NetServicesInit.OnInitializedEvent");
}

engine::Coroutine NetServicesInit::StartAttributionLater() {
    co_await engine::WaitForSecondsRealtime{kAttributionDelaySeconds};
    // This part runs after OnSdkInitializedEvent has returned, outside its try: report an
    // exception the same way and go on.
    try {
        InstantiateKept(attributionPrefab, "attributionPrefab");
    } catch (const std::exception& e) {
        Log::Error(std::string("NetServicesInit.OnSdkInitializedEventException") + e.what());
    }
}

// Uses the identifier inside adInfo and falls back to the callback's own adUnitId when that one is
// empty. The revenue is passed on unconverted under a fixed currency, and the country is read from
// the SDK configuration at the time of the call.
engine::sdk::AnalyticsParams NetServicesInit::RevenueParams(const std::string& adUnitId,
                                                            const engine::sdk::AdInfo& adInfo) {
    return {
        {"adUnitIdentifier", adInfo.adUnitIdentifier.empty() ? adUnitId : adInfo.adUnitIdentifier},
        {"currency", std::string("USD")},
        {"location", Sdk().configuration().countryCode},
        {"networkName", adInfo.networkName},
        {"value", adInfo.revenue},
    };
}

// All three formats arrive here and log the same event name; no parameter names the format, so
// only the ad unit identifier can tell them apart.
void NetServicesInit::OnAdRevenuePaidEvent(const std::string& adUnitId, const engine::sdk::AdInfo& adInfo) {
    RevenueAnalytics::LogEvent(RevenueAnalytics::kEventPurchase, RevenueParams(adUnitId, adInfo));
}

}  // namespace Client
