// AdsService: the game's side of the advertising mediation SDK. It starts the SDK, keeps one
// interstitial and one rewarded video loaded (retrying failed loads with a capped exponential
// back-off), shows them on request, records whether a consent dialog applies, forwards consent,
// and reports advert analytics events.
//
// It is a behaviour on the persistent services object, registered as Service<AdsService> and
// injected into the systems that offer adverts. Callers never wait on it: they start a request
// (ShowInterstitialIfReady, ShowRewardedVideo) and poll the "finished" flags in later frames. The
// flags describe only the latest request of each format; a new request resets them.
//
// Decisions:
// - The interstitial cooldown runs from the moment the last interstitial was closed, in engine
//   time (scaled seconds since start), compared in double precision; a failed display does not
//   restart it. prevInterstitialTime starts at 0, so nothing is shown before the clock reaches
//   the cooldown.
// - Failed loads retry after 2^min(6, retries) seconds of real time (2, 4, ... 64, 64, ...): a
//   retry waits on the network, not on the game, so it keeps going while the game is paused.
// - A rewarded video whose display fails ends its request without a reward, so a waiting caller
//   (the upgrade popup) is not left waiting for a callback that will never come.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/config/AdsConfig.h"
#include "client/config/Config.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/sdk/AdsSdkTypes.h"
#include "engine/sdk/AnalyticsParams.h"
#include "engine/sdk/SdkEvent.h"

namespace Client {

class AdsService final : public engine::Behaviour {
public:
    // Names that reach the analytics data.
    static constexpr std::string_view kAdTypeInterstitial = "interstitial";
    static constexpr std::string_view kAdTypeRewarded = "rewarded";
    static constexpr std::string_view kPlacementInterstitial = "inter_between_levels";
    static constexpr std::string_view kResultSuccess = "success";
    static constexpr std::string_view kResultNotAvailable = "not_available";
    static constexpr std::string_view kResultStart = "start";
    static constexpr std::string_view kResultWatched = "watched";

    engine::AssetRef<Config> config;          // source of the advert settings (Config.adsConfig)
    bool interstitialFinished = false;        // the last interstitial request has ended
    bool rewardedVideoFinished = false;       // the last rewarded request has ended
    bool rewardedVideoRewardEarned = false;   // the last rewarded video granted its reward
    bool skipAd = false;                      // no advert is shown while set (debug window)
    int32_t interstitialLoadingRetries = 0;   // consecutive failed interstitial loads
    int32_t rewardedVideoLoadingRetries = 0;  // consecutive failed rewarded loads
    int32_t levelNumber = 0;                  // player-facing level of the last show request
    double prevInterstitialTime = 0;          // engine time (s) at which the last interstitial closed
    std::string prevRewardedPlacement;        // placement of the last rewarded video shown

    // Set as soon as the service starts, before the SDK has finished initialising.
    bool isInitialized() const { return _isInitialized; }
    // The SDK reported that a consent dialog applies; never set back.
    bool needShowGdrp() const { return _needShowGdrp; }

    // Offers an interstitial between levels; `level` is the player-facing level number. Wait for
    // interstitialFinished.
    void ShowInterstitialIfReady(int32_t level);
    // Shows a rewarded video for `placement`; wait for rewardedVideoFinished, then read
    // rewardedVideoRewardEarned.
    void ShowRewardedVideo(const std::string& placement, int32_t level);
    bool IsRewardedVideoAvailable() const;
    void SetHasUserConsent(bool hasUserConsent);

    // The advert settings in use, or null when none are set.
    const AdsConfig* adsConfig() const { return config ? &config->adsConfig : nullptr; }
    // Seconds before retrying a load after `retries` consecutive failures (retries >= 1).
    static double RetryDelaySeconds(int32_t retries);

    void Start() override;
    void OnDestroy() override;

    template <class V>
    void Reflect(V& v) {
        v("config", config);
        v("interstitialFinished", interstitialFinished);
        v("rewardedVideoFinished", rewardedVideoFinished);
        v("rewardedVideoRewardEarned", rewardedVideoRewardEarned);
        v("skipAd", skipAd);
        v("interstitialLoadingRetries", interstitialLoadingRetries);
        v("rewardedVideoLoadingRetries", rewardedVideoLoadingRetries);
        v("levelNumber", levelNumber);
        v("prevInterstitialTime", prevInterstitialTime);
        v("prevRewardedPlacement", prevRewardedPlacement);
    }

private:
    void OnInitializedEvent(const engine::sdk::SdkConfiguration& configuration);
    void LoadInterstitial();
    void LoadRewardedVideo();
    void RegisterInterstitialCallbacks();
    void RegisterRewardedCallbacks();
    // Runs `load` on this service after `delaySeconds` of real time, unless it is gone by then.
    void ScheduleLoad(double delaySeconds, void (AdsService::*load)());

    void TrackVideoAdsAvailable(std::string_view adType, std::string_view placement, std::string_view result);
    void TrackVideoAdsStarted(std::string_view adType, std::string_view placement, std::string_view result);
    void TrackVideoAdsWatch(std::string_view adType, std::string_view placement, std::string_view result);
    void Report(std::string_view event, std::string_view logName, const engine::sdk::AnalyticsParams& params);
    engine::sdk::AnalyticsParams BaseParams(std::string_view adType, std::string_view placement,
                                            std::string_view result) const;

    const std::string& InterstitialKey() const;
    const std::string& RewardedKey() const;

    bool _isInitialized = false;
    bool _needShowGdrp = false;
    engine::sdk::ListenerId _initializedListener = 0;
    // Every SDK listener this service added, to remove when it is destroyed.
    std::vector<std::function<void()>> _removeListeners;
    std::vector<uint64_t> _scheduledLoads;
};

}  // namespace Client
