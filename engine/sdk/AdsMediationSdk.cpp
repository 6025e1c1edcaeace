/*
 * Simulates an advert SDK inside the process: a unit goes from Idle to Loading, Ready, Showing and
 * back to Idle, and a failed load returns it to Idle early. Load and Show check the request and
 * change state at once, while listeners are told through Later, which schedules on the callback
 * queue and records the id in _pending. InitializeSdk has to complete before a load is accepted.
 * _showing holds the one advert on screen, shared by all formats, and the countdown or the close
 * button leads to EndShowing. State is updated before listeners run, so they can call back into
 * the SDK.
 */
#include "engine/sdk/AdsMediationSdk.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace engine::sdk {
namespace {

constexpr std::string_view kLogName = "AdsMediationSdk";

// Simulated demand sources; a filled load names one of them.
constexpr std::array<std::string_view, 3> kNetworks = {"Sim Exchange", "Sim Bidding", "Sim House Ads"};

// The format is part of the key, so one ad unit id used for two formats gives two independent
// units. Rewarded "abc" becomes "1:abc". debuggerData relies on this layout to recover the id.
std::string UnitKey(AdFormat format, const std::string& adUnitId) {
    return std::to_string(static_cast<int>(format)) + ":" + adUnitId;
}

// Plausible impression revenue in US dollars: rewarded videos earn more than interstitials.
double DrawRevenue(AdFormat format) {
    // The other two formats share the lower range below.
    if (format == AdFormat::Rewarded) return Random::Range(0.010f, 0.045f);
    return Random::Range(0.004f, 0.025f);
}

}  // namespace

void AdFormatCallbacks::Clear() {
    onAdLoaded.Clear();
    onAdLoadFailed.Clear();
    onAdDisplayed.Clear();
    onAdDisplayFailed.Clear();
    onAdClicked.Clear();
    onAdHidden.Clear();
    onAdRevenuePaid.Clear();
}

// Clear is not virtual: called through an AdFormatCallbacks reference it would leave the reward
// listeners in place, so Reset calls it on the rewarded member itself.
void RewardedCallbacks::Clear() {
    AdFormatCallbacks::Clear();
    onAdReceivedReward.Clear();
}

AdsMediationSdk& AdsMediationSdk::Instance() {
    static AdsMediationSdk sdk(SdkCallbackQueue::Shared());
    return sdk;
}

AdsMediationSdk::AdsMediationSdk(SdkCallbackQueue& queue) : _queue(queue) {}

// The scheduled lambdas capture this, so none may outlive the object. The queue is held by
// reference and must still exist here.
AdsMediationSdk::~AdsMediationSdk() {
    for (CallbackId id : _pending) _queue.Cancel(id);
}

// Schedules a call and tracks its id so that Reset and the destructor can cancel it. A delay of 0
// still goes through the queue.
CallbackId AdsMediationSdk::Later(double delaySeconds, std::function<void()> call, const std::string& what) {
    // The id is known only once Schedule returns, after the lambda has been built, so the shared
    // holder passes it in afterwards. A call run inside Schedule itself would read 0 and leave its
    // real id in _pending.
    auto holder = std::make_shared<CallbackId>(0);
    const CallbackId id = _queue.Schedule(
        delaySeconds,
        [this, holder, call = std::move(call)] {
            // Removed before the call runs, so a listener that calls Reset does not cancel the
            // callback it is running in.
            _pending.erase(*holder);
            call();
        },
        std::string(kLogName) + "." + what);
    *holder = id;
    _pending.insert(id);
    return id;
}

// Keeps a bounded history for the debugger. One event is added per call, so dropping the single
// oldest entry is enough to hold the limit.
void AdsMediationSdk::Note(std::string event) {
    _recentEvents.push_back(std::move(event));
    if (_recentEvents.size() > static_cast<size_t>(MediationDebuggerData::kMaxRecentEvents))
        _recentEvents.erase(_recentEvents.begin());
}

void AdsMediationSdk::SetSdkKey(std::string sdkKey) {
    _sdkKey = std::move(sdkKey);
}

void AdsMediationSdk::InitializeSdk() {
    // Covers both the waiting and the finished state. Only Reset clears these flags, so after a
    // "never" start a changed delay has no effect until Reset.
    if (_initializing || _initialized) return;
    _initializing = true;
    if (_sdkKey.empty()) Log::Warning("AdsMediationSdk: initialising without an SDK key");
    if (!_settings.initDelaySeconds) {
        Log::Info("AdsMediationSdk: initialisation started; it will never complete (--ads-init-delay never)");
        return;
    }
    Later(
        *_settings.initDelaySeconds,
        [this] {
            _initializing = false;
            _initialized = true;
            // Consent state and country are read when the delay ends, not when initialisation
            // starts, so changes made to the settings meanwhile still count. The flags above are
            // already set, so a listener may load adverts straight away.
            _configuration.consentDialogState = _settings.consentDialogState;
            _configuration.countryCode = _settings.countryCode;
            Log::Info("AdsMediationSdk: initialised (consent dialog: " +
                      std::string(ToString(_configuration.consentDialogState)) +
                      ", country: " + _configuration.countryCode + ")");
            Note("initialised");
            onSdkInitialized.Invoke(_configuration);
        },
        "Initialize");
}

// Returns the part common to all formats. The reward event is not reachable through this
// reference, which is why CountdownEnded uses rewarded directly.
AdFormatCallbacks& AdsMediationSdk::CallbacksOf(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return interstitial;
        case AdFormat::Rewarded:
            return rewarded;
        case AdFormat::MediumRectangle:
            return mediumRectangle;
    }
    // Reached only by a value outside the enum.
    return interstitial;
}

// Finds or creates the unit. Creation is the one place that adds to _units and _unitOrder, which
// keeps them in step. The reference survives later insertions, since unordered_map does not move
// its elements, but not a Reset.
AdsMediationSdk::Unit& AdsMediationSdk::UnitFor(AdFormat format, const std::string& adUnitId) {
    const std::string key = UnitKey(format, adUnitId);
    auto [it, inserted] = _units.try_emplace(key);
    if (inserted) {
        it->second.format = format;
        _unitOrder.push_back(key);
    }
    return it->second;
}

// Never creates a unit, so asking about or showing an unknown id adds no row to the debugger.
const AdsMediationSdk::Unit* AdsMediationSdk::FindUnit(AdFormat format, const std::string& adUnitId) const {
    auto it = _units.find(UnitKey(format, adUnitId));
    return it == _units.end() ? nullptr : &it->second;
}

void AdsMediationSdk::Load(AdFormat format, const std::string& adUnitId) {
    AdErrorInfo refused;
    if (!_initialized) {
        refused = {AdErrorCode::kNotInitialized, "the SDK is not initialised"};
    } else if (adUnitId.empty()) {
        refused = {AdErrorCode::kInvalidAdUnit, "empty ad unit id"};
    }
    // Code 0 means no refusal. A refused load leaves the units untouched, so it is neither counted
    // nor listed, only noted as an event.
    if (refused.code != 0) {
        Later(
            0,
            [this, format, adUnitId, refused] {
                Note(std::string(ToString(format)) + " load failed: " + refused.message);
                CallbacksOf(format).onAdLoadFailed.Invoke(adUnitId, refused);
            },
            "LoadRefused");
        return;
    }
    Unit& unit = UnitFor(format, adUnitId);
    if (unit.state != UnitState::Idle) return;
    unit.state = UnitState::Loading;
    ++unit.loads;
    Later(
        _settings.loadTimeSeconds, [this, format, adUnitId] { FinishLoad(format, adUnitId); }, "Load");
}

void AdsMediationSdk::FinishLoad(AdFormat format, const std::string& adUnitId) {
    // Looked up again by key, because the load was scheduled with copies of the format and id
    // rather than a reference to the unit.
    Unit& unit = UnitFor(format, adUnitId);
    if (unit.state != UnitState::Loading) return;
    const double fill = _settings.fillProbability;
    // The generator is only drawn from when the outcome is uncertain, so the default settings
    // leave the game's random sequence untouched by advert loads.
    const bool filled = fill >= 1.0 || (fill > 0.0 && Random::Value() < fill);
    if (!filled) {
        // Back to Idle before the listeners run, so one that retries from onAdLoadFailed has its
        // Load accepted.
        unit.state = UnitState::Idle;
        ++unit.failures;
        const AdErrorInfo error{AdErrorCode::kNoFill, "No fill"};
        unit.lastError = error.ToString();
        Note(std::string(ToString(format)) + " " + adUnitId + " load failed: no fill");
        CallbacksOf(format).onAdLoadFailed.Invoke(adUnitId, error);
        return;
    }
    unit.state = UnitState::Ready;
    ++unit.fills;
    unit.info = AdInfo{};
    unit.info.adUnitIdentifier = adUnitId;
    unit.info.format = format;
    unit.info.networkName =
        std::string(kNetworks[static_cast<size_t>(Random::Range(0, int(kNetworks.size())))]);
    unit.info.revenue = DrawRevenue(format);
    Note(std::string(ToString(format)) + " " + adUnitId + " loaded from " + unit.info.networkName);
    CallbacksOf(format).onAdLoaded.Invoke(adUnitId, unit.info);
}

bool AdsMediationSdk::IsReady(AdFormat format, const std::string& adUnitId) const {
    const Unit* unit = FindUnit(format, adUnitId);
    return unit != nullptr && unit->state == UnitState::Ready;
}

// Takes a ready advert to the screen or schedules a refusal. An advert of any format blocks all
// others, and that check comes first: a ready unit is also refused while another shows, and stays
// Ready.
void AdsMediationSdk::Show(AdFormat format, const std::string& adUnitId) {
    const Unit* found = FindUnit(format, adUnitId);
    AdErrorInfo refused;
    if (_showing)
        refused = {AdErrorCode::kAlreadyShowing, "another advert is showing"};
    else if (found == nullptr || found->state != UnitState::Ready)
        refused = {AdErrorCode::kNotReady, "no advert is loaded"};
    if (refused.code != 0) {
        // A unit that was never requested reports an otherwise blank record. One that was loaded
        // before reports the info of its last fill.
        AdInfo info = found ? found->info : AdInfo{};
        info.adUnitIdentifier = adUnitId;
        info.format = format;
        Later(
            0,
            [this, format, adUnitId, refused, info] {
                Note(std::string(ToString(format)) + " " + adUnitId + " display failed: " + refused.message);
                CallbacksOf(format).onAdDisplayFailed.Invoke(adUnitId, refused, info);
            },
            "ShowRefused");
        return;
    }
    Unit& unit = UnitFor(format, adUnitId);
    unit.state = UnitState::Showing;
    ++unit.shows;
    Showing showing;
    showing.format = format;
    showing.adUnitId = adUnitId;
    showing.info = unit.info;
    // Kept only for the seconds shown by showingAdvert; the scheduled countdown is what ends the
    // advert.
    showing.endsAt = _queue.Now() + std::max(0.0, _settings.showTimeSeconds);
    _showing = showing;
    Later(
        0,
        [this, format, adUnitId, info = unit.info] {
            Note(std::string(ToString(format)) + " " + adUnitId + " displayed");
            AdFormatCallbacks& callbacks = CallbacksOf(format);
            callbacks.onAdDisplayed.Invoke(adUnitId, info);
            callbacks.onAdRevenuePaid.Invoke(adUnitId, info);
        },
        "Displayed");
    // The id is stored so that CloseAdvert and EndShowing can cancel the countdown. _showing must
    // already be set, as it is above.
    _showing->countdown = Later(
        _settings.showTimeSeconds, [this] { CountdownEnded(); }, "Countdown");
}

void AdsMediationSdk::CountdownEnded() {
    if (!_showing) return;
    // Zero marks the countdown as over, so closing later has nothing to cancel.
    _showing->countdown = 0;
    if (_showing->format == AdFormat::Rewarded && _settings.grantReward && !_showing->rewardGranted) {
        _showing->rewardGranted = true;
        const AdReward reward{"reward", 1};
        Note("rewarded " + _showing->adUnitId + " reward received");
        rewarded.onAdReceivedReward.Invoke(_showing->adUnitId, reward, _showing->info);
    }
    // With closeByPlayer the advert stays on screen, reward already given, until CloseAdvert is
    // called.
    if (!_settings.closeByPlayer) EndShowing();
}

void AdsMediationSdk::CloseAdvert() {
    if (!_showing) return;
    // Cancelling here, and not at the next Pump, is what forfeits the reward. A cancelled call
    // never reaches the erase inside Later, so its id is removed by hand.
    if (_showing->countdown != 0) {
        _queue.Cancel(_showing->countdown);
        _pending.erase(_showing->countdown);
        _showing->countdown = 0;
    }
    // Hidden is a callback like any other: delivered at the next Pump, not inside the button press.
    const std::string adUnitId = _showing->adUnitId;
    const AdFormat format = _showing->format;
    Later(
        0,
        [this, format, adUnitId] {
            // The advert may be gone by now. If Close is pressed twice before a Pump, the first
            // call ends the advert and the second finds none, or a different one shown by an
            // onAdHidden listener, and leaves it alone.
            if (_showing && _showing->format == format && _showing->adUnitId == adUnitId) EndShowing();
        },
        "Close");
}

void AdsMediationSdk::EndShowing() {
    if (!_showing) return;
    // Works from a copy because _showing is emptied before the listeners run. An onAdHidden
    // listener can then show another ready unit without kAlreadyShowing, or reload this one, which
    // is Idle again.
    const Showing showing = *_showing;
    _showing.reset();
    if (showing.countdown != 0) {
        _queue.Cancel(showing.countdown);
        _pending.erase(showing.countdown);
    }
    Unit& unit = UnitFor(showing.format, showing.adUnitId);
    if (unit.state == UnitState::Showing) unit.state = UnitState::Idle;
    Note(std::string(ToString(showing.format)) + " " + showing.adUnitId + " hidden");
    CallbacksOf(showing.format).onAdHidden.Invoke(showing.adUnitId, showing.info);
}

void AdsMediationSdk::ClickAdvert() {
    if (!_showing) return;
    Later(
        0,
        [this, format = _showing->format, adUnitId = _showing->adUnitId, info = _showing->info] {
            Note(std::string(ToString(format)) + " " + adUnitId + " clicked");
            CallbacksOf(format).onAdClicked.Invoke(adUnitId, info);
        },
        "Click");
}

std::optional<ShowingAdvert> AdsMediationSdk::showingAdvert() const {
    if (!_showing) return std::nullopt;
    ShowingAdvert out;
    out.format = _showing->format;
    out.adUnitId = _showing->adUnitId;
    out.info = _showing->info;
    // With endsAt 12, a queue time of 10.5 gives 1.5 seconds and a time of 13 gives 0.
    out.secondsLeft = std::max(0.0, _showing->endsAt - _queue.Now());
    out.rewardGranted = _showing->rewardGranted;
    return out;
}

void AdsMediationSdk::SetHasUserConsent(bool hasUserConsent) {
    // Stays empty until the first call, which tells "not answered" from "refused". Loads and shows
    // do not depend on it.
    _hasUserConsent = hasUserConsent;
    Log::Info(std::string("AdsMediationSdk: user consent set to ") + (hasUserConsent ? "true" : "false"));
    Note(std::string("consent ") + (hasUserConsent ? "given" : "refused"));
}

void AdsMediationSdk::ShowMediationDebugger() {
    _debuggerOpen = true;
    Log::Info("AdsMediationSdk: mediation debugger opened");
}

MediationDebuggerData AdsMediationSdk::debuggerData() const {
    MediationDebuggerData data;
    data.sdkKey = _sdkKey;
    data.initializing = _initializing;
    data.initialized = _initialized;
    data.configuration = _configuration;
    data.hasUserConsent = _hasUserConsent;
    for (const std::string& key : _unitOrder) {
        const Unit& unit = _units.at(key);
        MediationDebuggerData::AdUnit row;
        // Cuts at the first colon only, so an id that contains colons survives: "1:a:b" gives
        // "a:b".
        row.adUnitId = key.substr(key.find(':') + 1);
        row.format = unit.format;
        switch (unit.state) {
            case UnitState::Idle:
                row.state = "idle";
                break;
            case UnitState::Loading:
                row.state = "loading";
                break;
            case UnitState::Ready:
                row.state = "ready";
                break;
            case UnitState::Showing:
                row.state = "showing";
                break;
        }
        row.loads = unit.loads;
        row.fills = unit.fills;
        row.failures = unit.failures;
        row.shows = unit.shows;
        row.lastError = unit.lastError;
        data.adUnits.push_back(std::move(row));
    }
    data.recentEvents = _recentEvents;
    return data;
}

// Cancels first, so no callback from before the reset can act on the cleared state. With both
// flags false, InitializeSdk can run again.
void AdsMediationSdk::Reset() {
    for (CallbackId id : _pending) _queue.Cancel(id);
    _pending.clear();
    _sdkKey.clear();
    _initializing = _initialized = false;
    _configuration = {};
    _hasUserConsent.reset();
    _debuggerOpen = false;
    _units.clear();
    _unitOrder.clear();
    _showing.reset();
    _recentEvents.clear();
    onSdkInitialized.Clear();
    interstitial.Clear();
    rewarded.Clear();
    mediumRectangle.Clear();
}

}  // namespace engine::sdk
