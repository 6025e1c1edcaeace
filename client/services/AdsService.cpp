/*
 * Loads, shows and reports interstitial and rewarded adverts through the mediation SDK. Start
 * begins the SDK's initialization; its event registers the advert callbacks and requests the first
 * load of both kinds. From then on the callbacks keep an advert in stock: a hidden advert or a
 * failed display loads the next one, and a failed load is retried after a growing delay. The two
 * show methods return at once, and the outcome arrives later in the finished and reward flags.
 * OnDestroy takes back the listeners and the pending retries.
 */
#include "client/services/AdsService.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Url.h"
#include "engine/scene/Ref.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/JsonLinesAnalyticsReporter.h"

namespace Client {

using engine::Log;
using engine::sdk::AdErrorInfo;
using engine::sdk::AdInfo;
using engine::sdk::AdReward;
using engine::sdk::AdsMediationSdk;
using engine::sdk::AnalyticsParams;

namespace {

AdsMediationSdk& Sdk() {
    return AdsMediationSdk::Instance();
}

// The key getters return references, so the fallback needs static storage; a temporary would
// dangle.
const std::string& EmptyKey() {
    static const std::string empty;
    return empty;
}

// Adds `listener` to `event` and returns how to take it off again.
template <class Event, class Listener>
std::function<void()> Listen(Event& event, Listener listener) {
    const engine::sdk::ListenerId id = event.Add(std::move(listener));
    // The remover holds the event by reference, so the event must outlive it. The events passed in
    // here belong to the SDK instance.
    return [&event, id] { event.Remove(id); };
}

}  // namespace

// Doubles per failure: 1 gives 2 s, 3 gives 8 s, 6 and above stay at 64 s. The callers raise their
// counter first, so the first retry waits 2 s, not 1. The clamp also keeps the shift within the
// int's range.
double AdsService::RetryDelaySeconds(int32_t retries) {
    return static_cast<double>(1 << std::clamp<int32_t>(retries, 0, 6));
}

const std::string& AdsService::InterstitialKey() const {
    return adsConfig() ? adsConfig()->adsService.interstitialKey() : EmptyKey();
}

const std::string& AdsService::RewardedKey() const {
    return adsConfig() ? adsConfig()->adsService.rewardedKey() : EmptyKey();
}

void AdsService::Start() {
    Log::Info("AdsService.Start");
    // Says that Start has run, not that the SDK is ready; the show methods ask the SDK for a ready
    // advert separately.
    _isInitialized = true;
    // Logged but not fatal: start-up goes on, with empty keys.
    if (!adsConfig()) Log::Error("AdsService: no advert settings (config) are set; no advert can load");
    // Added before InitializeSdk, so the event is heard even if it is raised during that call.
    _initializedListener = Sdk().onSdkInitialized.Add(
        [this](const engine::sdk::SdkConfiguration& configuration) { OnInitializedEvent(configuration); });
    Sdk().SetSdkKey(adsConfig() ? adsConfig()->adsService.sdkKey : std::string());
    Sdk().InitializeSdk();
}

// The listeners capture this, so they must come off before the object goes. Clearing the lists
// leaves nothing to remove or cancel twice.
void AdsService::OnDestroy() {
    Sdk().onSdkInitialized.Remove(_initializedListener);
    for (const auto& remove : _removeListeners) remove();
    _removeListeners.clear();
    for (uint64_t id : _scheduledLoads) Sdk().queue().Cancel(id);
    _scheduledLoads.clear();
}

void AdsService::OnInitializedEvent(const engine::sdk::SdkConfiguration& configuration) {
    // For both kinds, the callbacks are registered before the first load, so that its result
    // cannot be missed.
    RegisterInterstitialCallbacks();
    LoadInterstitial();
    RegisterRewardedCallbacks();
    LoadRewardedVideo();
    if (configuration.consentDialogState == engine::sdk::ConsentDialogState::Applies) _needShowGdrp = true;
    Log::Info("AdsService.OnInitializedEvent");
}

// ---- loading -------------------------------------------------------------------------------------

void AdsService::LoadInterstitial() {
    // Only starts the load; success or failure comes through onAdLoaded or onAdLoadFailed.
    Sdk().LoadInterstitial(InterstitialKey());
    Log::Info("AdsService.LoadInterstitial(adUnitId=" + InterstitialKey() + ")");
}

void AdsService::LoadRewardedVideo() {
    Sdk().LoadRewardedAd(RewardedKey());
}

// Runs the given load method after the delay and keeps the task's id in _scheduledLoads until
// then, so that OnDestroy can cancel it.
void AdsService::ScheduleLoad(double delaySeconds, void (AdsService::*load)()) {
    // A Ref instead of this, so that the task can find out whether the service is still there when
    // it runs.
    const engine::Ref<AdsService> self(this);
    // The task needs its own id, which is known only when Schedule returns. The shared holder is
    // filled then and read when the task runs.
    auto holder = std::make_shared<uint64_t>(0);
    *holder = Sdk().queue().Schedule(
        delaySeconds,
        [self, load, holder] {
            if (AdsService* service = self.get()) {
                // The id is spent once the task runs; dropping it leaves only waiting tasks in the
                // list.
                std::erase(service->_scheduledLoads, *holder);
                (service->*load)();
            }
        },
        "AdsService.RetryLoad");
    _scheduledLoads.push_back(*holder);
}

// ---- interstitial --------------------------------------------------------------------------------

void AdsService::RegisterInterstitialCallbacks() {
    auto& c = Sdk().interstitial;
    _removeListeners.push_back(Listen(c.onAdLoaded, [this](const std::string& adUnitId, const AdInfo& info) {
        // A success ends the run of failures, so the next failure starts again at 2 s.
        interstitialLoadingRetries = 0;
        Log::Info("AdsService.OnInterstitialLoadedEvent(adUnitId=" + adUnitId +
                  ", adInfo=" + info.ToString() + ")");
    }));
    _removeListeners.push_back(
        Listen(c.onAdLoadFailed, [this](const std::string& adUnitId, const AdErrorInfo& error) {
            // Raised before the delay is worked out: successive failures wait 2, 4, 8 seconds and
            // so on.
            interstitialLoadingRetries += 1;
            ScheduleLoad(RetryDelaySeconds(interstitialLoadingRetries), &AdsService::LoadInterstitial);
            Log::Info("AdsService.OnInterstitialLoadFailedEvent(adUnitId=" + adUnitId +
                      ", errorInfo=" + error.ToString() + ")");
        }));
    _removeListeners.push_back(Listen(c.onAdDisplayed, [this](const std::string&, const AdInfo&) {
        // Reported when the advert appears, not when it is closed.
        TrackVideoAdsWatch(kAdTypeInterstitial, kPlacementInterstitial, kResultWatched);
        Log::Info("OnInterstitialDisplayedEvent");
    }));
    _removeListeners.push_back(
        Listen(c.onAdDisplayFailed,
               [this](const std::string& adUnitId, const AdErrorInfo& error, const AdInfo& info) {
                   // Requests a replacement at once, without the retry delay, and marks the show
                   // as finished, just as closing the advert does. prevInterstitialTime is left
                   // alone, so a failed display does not start the cooldown.
                   LoadInterstitial();
                   interstitialFinished = true;
                   Log::Info("AdsService.OnInterstitialAdFailedToDisplayEvent(adUnitId=" + adUnitId +
                             ", errorInfo=" + error.ToString() + ", adInfo=" + info.ToString() + ")");
               }));
    _removeListeners.push_back(Listen(c.onAdClicked, [](const std::string&, const AdInfo&) {
        Log::Info("AdsService.OnInterstitialClickedEvent");
    }));
    _removeListeners.push_back(Listen(c.onAdHidden, [this](const std::string&, const AdInfo&) {
        // The cooldown runs from closing the advert, so the time spent watching does not shorten
        // it.
        prevInterstitialTime = static_cast<double>(engine::Time::TimeSinceStart());
        interstitialFinished = true;
        LoadInterstitial();
        Log::Info("AdsService.OnInterstitialDismissedEvent");
    }));
}

// Shows an interstitial if the cooldown is over and one is loaded. interstitialFinished stays
// false only when the SDK was asked to show; every other path sets it before returning.
void AdsService::ShowInterstitialIfReady(int32_t level) {
    levelNumber = level;
    // Cleared before the SDK is called, so that a callback raised during the call is not
    // overwritten.
    interstitialFinished = false;
    const double now = static_cast<double>(engine::Time::TimeSinceStart());
    const double cooldown =
        adsConfig() ? static_cast<double>(adsConfig()->interstitialCooldownInSeconds) : 0.0;
    // With a cooldown of 30 s and an advert closed at 100 s, a call at 129 s shows nothing and one
    // at 130 s may show. A call stopped here reports no analytics; a missing advert is reported
    // below.
    if (_isInitialized && !skipAd && now - prevInterstitialTime >= cooldown) {
        if (Sdk().IsInterstitialReady(InterstitialKey())) {
            TrackVideoAdsAvailable(kAdTypeInterstitial, kPlacementInterstitial, kResultSuccess);
            TrackVideoAdsWatch(kAdTypeInterstitial, kPlacementInterstitial, kResultStart);
            Sdk().ShowInterstitial(InterstitialKey());
            return;
        }
        TrackVideoAdsAvailable(kAdTypeInterstitial, kPlacementInterstitial, kResultNotAvailable);
    }
    interstitialFinished = true;
}

// ---- rewarded ------------------------------------------------------------------------------------

void AdsService::RegisterRewardedCallbacks() {
    auto& c = Sdk().rewarded;
    _removeListeners.push_back(
        Listen(c.onAdLoaded, [this](const std::string&, const AdInfo&) { rewardedVideoLoadingRetries = 0; }));
    // Counts separately from the interstitials, so failures of one kind do not slow the other.
    _removeListeners.push_back(Listen(c.onAdLoadFailed, [this](const std::string&, const AdErrorInfo&) {
        rewardedVideoLoadingRetries += 1;
        ScheduleLoad(RetryDelaySeconds(rewardedVideoLoadingRetries), &AdsService::LoadRewardedVideo);
    }));
    _removeListeners.push_back(Listen(c.onAdDisplayed, [this](const std::string&, const AdInfo&) {
        Log::Info("OnRewardedAdDisplayedEvent");
        // Uses the placement stored by ShowRewardedVideo, as the callback's own arguments are not
        // used here.
        TrackVideoAdsWatch(kAdTypeRewarded, prevRewardedPlacement, kResultWatched);
    }));
    _removeListeners.push_back(
        Listen(c.onAdDisplayFailed, [this](const std::string&, const AdErrorInfo& error, const AdInfo&) {
            LoadRewardedVideo();
            rewardedVideoFinished = true;
            Log::Info("AdsService.OnRewardedAdFailedToDisplayEvent(errorInfo=" + error.ToString() + ")");
        }));
    _removeListeners.push_back(Listen(
        c.onAdClicked, [](const std::string&, const AdInfo&) { Log::Info("OnRewardedAdClickedEvent"); }));
    _removeListeners.push_back(Listen(c.onAdHidden, [this](const std::string&, const AdInfo&) {
        Log::Info("OnRewardedAdHiddenEvent");
        Log::Info("rewardedVideoFinished");
        // Closing finishes the show but grants nothing; the earned flag is left as it is.
        rewardedVideoFinished = true;
        LoadRewardedVideo();
    }));
    _removeListeners.push_back(
        Listen(c.onAdReceivedReward, [this](const std::string&, const AdReward&, const AdInfo&) {
            Log::Info("OnRewardedAdReceivedRewardEvent");
            rewardedVideoFinished = true;
            // Kept apart from the finished flag, so that a completed show can be told from one
            // closed without a reward.
            rewardedVideoRewardEarned = true;
        }));
}

// Follows the same pattern as the interstitial, but without a cooldown, and reports its start as a
// "started" event instead of a "watch" one.
void AdsService::ShowRewardedVideo(const std::string& placement, int32_t level) {
    Log::Info("ShowRewardedVideo");
    levelNumber = level;
    rewardedVideoFinished = false;
    // Clears the reward of the previous show, so it cannot be taken for this one.
    rewardedVideoRewardEarned = false;
    if (_isInitialized && !skipAd) {
        if (Sdk().IsRewardedAdReady(RewardedKey())) {
            TrackVideoAdsAvailable(kAdTypeRewarded, placement, kResultSuccess);
            TrackVideoAdsStarted(kAdTypeRewarded, placement, kResultStart);
            // Stored before the show call, because the displayed callback reads it.
            prevRewardedPlacement = placement;
            Sdk().ShowRewardedAd(RewardedKey());
            return;
        }
        TrackVideoAdsAvailable(kAdTypeRewarded, placement, kResultNotAvailable);
    }
    rewardedVideoFinished = true;
}

bool AdsService::IsRewardedVideoAvailable() const {
    // Asks the SDK alone. ShowRewardedVideo also tests _isInitialized and skipAd, so true here
    // does not promise that an advert will be shown.
    return Sdk().IsRewardedAdReady(RewardedKey());
}

void AdsService::SetHasUserConsent(bool hasUserConsent) {
    Sdk().SetHasUserConsent(hasUserConsent);
}

// ---- analytics -----------------------------------------------------------------------------------

AnalyticsParams AdsService::BaseParams(std::string_view adType, std::string_view placement,
                                       std::string_view result) const {
    // Common to all three events; the connection is checked anew for each report.
    return {
        {"ad_type", std::string(adType)},
        {"placement", std::string(placement)},
        {"result", std::string(result)},
        {"connection", engine::IsNetworkReachable()},
    };
}

void AdsService::Report(std::string_view event, std::string_view logName, const AnalyticsParams& params) {
    // One parameter to a line after the heading, so the log shows the same values that are sent as
    // the event.
    std::string text = std::string(logName) + ", parameters: ";
    for (const auto& param : params) text += "\n" + param.key + ": " + engine::sdk::ToText(param.value);
    Log::Info(text);
    engine::sdk::AnalyticsReporter().ReportEvent(event, params);
}

void AdsService::TrackVideoAdsAvailable(std::string_view adType, std::string_view placement,
                                        std::string_view result) {
    Report("video_ads_available", "TrackVideoAdsAvailable", BaseParams(adType, placement, result));
}

void AdsService::TrackVideoAdsStarted(std::string_view adType, std::string_view placement,
                                      std::string_view result) {
    Report("video_ads_started", "TrackVideoAdsStarted", BaseParams(adType, placement, result));
}

void AdsService::TrackVideoAdsWatch(std::string_view adType, std::string_view placement,
                                    std::string_view result) {
    AnalyticsParams params = BaseParams(adType, placement, result);
    // The level given to the latest show call of either kind; the other two events do not carry
    // it.
    params.push_back({"level_number", levelNumber});
    Report("video_ads_watch", "TrackVideoAdsWatch", params);
}

}  // namespace Client
