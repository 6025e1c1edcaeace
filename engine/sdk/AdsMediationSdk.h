// engine/sdk: local simulations of the SDKs the game talks to. Nothing here reaches a network;
// every SDK behaves the way the game expects a real one to, driven by AdsSimulationSettings and
// engine::Random (seeded by --seed), so a run with the same options replays exactly.
//
// AdsMediationSdk: the advertising mediation SDK. The game sets its key, initialises it, loads and
// shows interstitial and rewarded adverts by ad unit key, forwards the user's consent, and listens
// to callbacks. One instance serves the process (Instance()).
//
// Decisions:
// - Every callback goes through SdkCallbackQueue and so arrives on the main thread between frames,
//   at the app's Pump (frame step 1), never inside the call that caused it; even a failure that is
//   known at once (show with nothing loaded) is delivered at the next Pump.
// - A load takes loadTimeSeconds and succeeds with probability fillProbability. A show delivers
//   displayed and revenue paid at the next Pump, then after showTimeSeconds the reward (rewarded,
//   when grantReward) and hidden. In windowed play (closeByPlayer) the reward comes when the
//   countdown ends and hidden only when the player presses Close; closing earlier forfeits it.
// - A shown advert is used up: its unit is idle until loaded again. Loading a unit that is already
//   loading, ready or showing changes nothing (no second callback).
// - Loads before initialisation fail with kNotInitialized; nothing is queued for later.
// - Listeners added after initialisation has been reported are not called for it (the SDK fires
//   its events once, like the real thing); IsInitialized() is the query for late comers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/sdk/AdsSdkTypes.h"
#include "engine/sdk/AdsSimulationSettings.h"
#include "engine/sdk/MediationDebuggerData.h"
#include "engine/sdk/SdkCallbackQueue.h"
#include "engine/sdk/SdkEvent.h"

namespace engine::sdk {

// Callbacks of one advert format; every one carries the ad unit key first.
struct AdFormatCallbacks {
    SdkEvent<const std::string&, const AdInfo&> onAdLoaded;
    SdkEvent<const std::string&, const AdErrorInfo&> onAdLoadFailed;
    SdkEvent<const std::string&, const AdInfo&> onAdDisplayed;
    SdkEvent<const std::string&, const AdErrorInfo&, const AdInfo&> onAdDisplayFailed;
    SdkEvent<const std::string&, const AdInfo&> onAdClicked;
    SdkEvent<const std::string&, const AdInfo&> onAdHidden;
    SdkEvent<const std::string&, const AdInfo&> onAdRevenuePaid;
    void Clear();
};

struct RewardedCallbacks : AdFormatCallbacks {
    SdkEvent<const std::string&, const AdReward&, const AdInfo&> onAdReceivedReward;
    void Clear();
};

// The advert on screen, for the overlay that windowed play draws over the game.
struct ShowingAdvert {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    AdInfo info;
    double secondsLeft = 0;  // countdown to the end of the advert; 0 once it may be closed
    bool rewardGranted = false;
};

class AdsMediationSdk {
public:
    static AdsMediationSdk& Instance();  // the process-wide SDK, on SdkCallbackQueue::Shared()
    explicit AdsMediationSdk(SdkCallbackQueue& queue);
    ~AdsMediationSdk();  // cancels its pending callbacks
    AdsMediationSdk(const AdsMediationSdk&) = delete;
    AdsMediationSdk& operator=(const AdsMediationSdk&) = delete;

    AdsSimulationSettings& settings() { return _settings; }
    SdkCallbackQueue& queue() { return _queue; }

    // ---- initialisation ------------------------------------------------------------------------
    void SetSdkKey(std::string sdkKey);
    const std::string& sdkKey() const { return _sdkKey; }
    // Starts initialisation: after initDelaySeconds (never, when the setting says so) the SDK is
    // initialised and onSdkInitialized fires with the configuration. A second call does nothing.
    void InitializeSdk();
    bool IsInitialized() const { return _initialized; }
    // Valid once initialised; default values before.
    const SdkConfiguration& configuration() const { return _configuration; }
    SdkEvent<const SdkConfiguration&> onSdkInitialized;

    // ---- adverts -------------------------------------------------------------------------------
    AdFormatCallbacks interstitial;
    RewardedCallbacks rewarded;
    AdFormatCallbacks mediumRectangle;  // only its revenue callback is ever of interest here

    void LoadInterstitial(const std::string& adUnitId) { Load(AdFormat::Interstitial, adUnitId); }
    bool IsInterstitialReady(const std::string& adUnitId) const {
        return IsReady(AdFormat::Interstitial, adUnitId);
    }
    void ShowInterstitial(const std::string& adUnitId) { Show(AdFormat::Interstitial, adUnitId); }
    void LoadRewardedAd(const std::string& adUnitId) { Load(AdFormat::Rewarded, adUnitId); }
    bool IsRewardedAdReady(const std::string& adUnitId) const {
        return IsReady(AdFormat::Rewarded, adUnitId);
    }
    void ShowRewardedAd(const std::string& adUnitId) { Show(AdFormat::Rewarded, adUnitId); }

    // ---- the advert on screen ------------------------------------------------------------------
    std::optional<ShowingAdvert> showingAdvert() const;
    // The overlay's close button. Ends the advert (hidden at the next Pump); a rewarded video
    // closed before its countdown ends gives no reward. Nothing happens when no advert shows.
    void CloseAdvert();
    // The player clicked the advert: onAdClicked at the next Pump.
    void ClickAdvert();

    // ---- consent and debugger ------------------------------------------------------------------
    void SetHasUserConsent(bool hasUserConsent);
    std::optional<bool> hasUserConsent() const { return _hasUserConsent; }
    void ShowMediationDebugger();
    bool isMediationDebuggerOpen() const { return _debuggerOpen; }
    void CloseMediationDebugger() { _debuggerOpen = false; }
    MediationDebuggerData debuggerData() const;

    // Delivers the callbacks that are due (the shared queue's Pump, for every SDK at once).
    int Pump(double realTimeNow) { return _queue.Pump(realTimeNow); }

    // Forgets everything: key, initialisation, ad units, consent, listeners, the advert on screen;
    // cancels its pending callbacks. Settings are kept.
    void Reset();

private:
    enum class UnitState { Idle, Loading, Ready, Showing };
    struct Unit {
        AdFormat format = AdFormat::Interstitial;
        UnitState state = UnitState::Idle;
        AdInfo info;  // valid while ready or showing
        int loads = 0, fills = 0, failures = 0, shows = 0;
        std::string lastError;
    };
    struct Showing {
        AdFormat format = AdFormat::Interstitial;
        std::string adUnitId;
        AdInfo info;
        double endsAt = 0;  // queue time at which the countdown ends
        bool rewardGranted = false;
        CallbackId countdown = 0;
    };

    void Load(AdFormat format, const std::string& adUnitId);
    bool IsReady(AdFormat format, const std::string& adUnitId) const;
    void Show(AdFormat format, const std::string& adUnitId);
    void FinishLoad(AdFormat format, const std::string& adUnitId);
    void CountdownEnded();
    void EndShowing();
    AdFormatCallbacks& CallbacksOf(AdFormat format);
    Unit& UnitFor(AdFormat format, const std::string& adUnitId);
    const Unit* FindUnit(AdFormat format, const std::string& adUnitId) const;
    CallbackId Later(double delaySeconds, std::function<void()> call, const std::string& what);
    void Note(std::string event);

    SdkCallbackQueue& _queue;
    AdsSimulationSettings _settings;
    std::string _sdkKey;
    bool _initializing = false;
    bool _initialized = false;
    SdkConfiguration _configuration;
    std::optional<bool> _hasUserConsent;
    bool _debuggerOpen = false;
    // Keyed by format and ad unit key; _unitOrder keeps first-use order for the debugger.
    std::unordered_map<std::string, Unit> _units;
    std::vector<std::string> _unitOrder;
    std::optional<Showing> _showing;
    std::unordered_set<CallbackId> _pending;  // scheduled by this SDK and not run yet
    std::vector<std::string> _recentEvents;
};

}  // namespace engine::sdk
