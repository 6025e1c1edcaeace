/*
 * Drives the simulated ads SDK on a clock set by the time passed to Pump, so no test waits in real
 * time. Loads, shows and initialisation put their callbacks on the queue, and a Pump that reaches
 * their time delivers them. A recorder subscribed to both ad formats turns those callbacks into
 * strings stamped with the queue's time, which the tests compare with expected lists. The usual
 * order is attach, initialise, load, pump until ready, show, pump again. A fake GUI checks the
 * debugger window by the text it is asked to draw.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/sdk/AdsMediationSdk.h"

namespace engine::sdk {
namespace {

// Every callback of both formats, as "format:event@time".
struct Recorder {
    std::vector<std::string> events;
    std::vector<AdInfo> revenue;
    // Load and display failures share this list in order of arrival, so index 0 is the first
    // failure of either kind.
    std::vector<AdErrorInfo> errors;

    // The handlers keep `this` and a reference to the SDK, so the recorder must stay at its
    // address while callbacks can still arrive.
    void Attach(AdsMediationSdk& sdk) {
        Listen(sdk, sdk.interstitial, "i");
        Listen(sdk, sdk.rewarded, "r");
        sdk.rewarded.onAdReceivedReward.Add(
            [this, &sdk](const std::string&, const AdReward&, const AdInfo&) { Add(sdk, "r", "reward"); });
    }
    void Listen(AdsMediationSdk& sdk, AdFormatCallbacks& c, const std::string& f) {
        // `f` is a reference, but capturing by copy stores the string itself, so the handler still
        // has its prefix after Listen returns.
        c.onAdLoaded.Add([=, this, &sdk](const std::string&, const AdInfo&) { Add(sdk, f, "loaded"); });
        c.onAdLoadFailed.Add([=, this, &sdk](const std::string&, const AdErrorInfo& e) {
            errors.push_back(e);
            Add(sdk, f, "loadFailed");
        });
        c.onAdDisplayed.Add([=, this, &sdk](const std::string&, const AdInfo&) { Add(sdk, f, "displayed"); });
        c.onAdDisplayFailed.Add([=, this, &sdk](const std::string&, const AdErrorInfo& e, const AdInfo&) {
            errors.push_back(e);
            Add(sdk, f, "displayFailed");
        });
        c.onAdHidden.Add([=, this, &sdk](const std::string&, const AdInfo&) { Add(sdk, f, "hidden"); });
        c.onAdClicked.Add([=, this, &sdk](const std::string&, const AdInfo&) { Add(sdk, f, "clicked"); });
        c.onAdRevenuePaid.Add([=, this, &sdk](const std::string&, const AdInfo& info) {
            revenue.push_back(info);
            Add(sdk, f, "revenue");
        });
    }
    void Add(AdsMediationSdk& sdk, const std::string& format, const char* event) {
        char text[64];
        // %g drops trailing zeros, which is why the expected strings say "@1" and "@0.5" rather
        // than "@1.000000".
        std::snprintf(text, sizeof text, "%s:%s@%g", format.c_str(), event, sdk.queue().Now());
        events.emplace_back(text);
    }
};

class AdsMediationSdkTest : public ::testing::Test {
protected:
    // The fixed seed makes the random fills repeat from run to run.
    void SetUp() override { Random::Seed(7); }
    // Pumps every `step` seconds from the queue's time up to `until`.
    void RunUntil(double until, double step = 0.25) {
        // Pumps the current time once more before moving on, so callbacks already due arrive
        // without the clock advancing. The 1e-9 keeps the last step when rounding puts `t` just
        // above `until`. From 0 to 2 in steps of 0.25 that is nine pumps.
        for (double t = queue.Now(); t <= until + 1e-9; t += step) sdk.Pump(t);
    }
    void Initialise() {
        // With no delay the SDK is due at once, but it still needs the Pump below to become
        // initialised. That Pump uses time 0, so call this before the clock has moved on.
        sdk.settings().initDelaySeconds = 0;
        sdk.InitializeSdk();
        sdk.Pump(0);
    }

    ScopedLogCapture log;
    // Declared before the SDK, which is constructed with it, so the queue is built first and
    // destroyed last.
    SdkCallbackQueue queue;
    AdsMediationSdk sdk{queue};
    Recorder rec;
};

TEST_F(AdsMediationSdkTest, InitialisesAfterItsDelayWithTheSimulatedConfigurationOrNever) {
    struct Case {
        std::optional<double> delay;
        double initialisedAt;  // < 0: never
    };
    for (const Case c : {Case{0.5, 0.5}, Case{0.0, 0.0}, Case{std::nullopt, -1}}) {
        // Both resets are needed: the 0.5 case leaves the clock at 5, while the next one expects
        // to finish at 0. The handler added below also refers to a vector local to one pass, so it
        // must not survive into the next.
        sdk.Reset();
        queue.Reset();
        sdk.settings().initDelaySeconds = c.delay;
        sdk.settings().consentDialogState = ConsentDialogState::Applies;
        sdk.settings().countryCode = "FR";
        std::vector<SdkConfiguration> reported;
        sdk.onSdkInitialized.Add([&](const SdkConfiguration& config) { reported.push_back(config); });
        sdk.SetSdkKey("key");
        sdk.InitializeSdk();
        sdk.InitializeSdk();  // a second call changes nothing
        EXPECT_FALSE(sdk.IsInitialized()) << "callbacks only arrive at a Pump";
        if (c.initialisedAt < 0) {
            RunUntil(1000, 10);
            EXPECT_FALSE(sdk.IsInitialized());
            EXPECT_TRUE(reported.empty());
            // Without a delay the SDK stays in the initialising state, instead of failing, even
            // after 1000 seconds.
            EXPECT_TRUE(sdk.debuggerData().initializing);
            continue;
        }
        // A delay of 0 has no earlier moment to probe; for 0.5 the check falls at 0.49.
        if (c.initialisedAt > 0) {
            sdk.Pump(c.initialisedAt - 0.01);
            EXPECT_FALSE(sdk.IsInitialized());
        }
        sdk.Pump(c.initialisedAt);
        ASSERT_TRUE(sdk.IsInitialized());
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].consentDialogState, ConsentDialogState::Applies);
        EXPECT_EQ(reported[0].countryCode, "FR");
        // Running on to 5 gives a report queued by the second InitializeSdk time to show up, so
        // the count of one covers both calls.
        RunUntil(5);
        EXPECT_EQ(reported.size(), 1u);
    }
}

TEST_F(AdsMediationSdkTest, LoadsFillWithTheConfiguredProbability) {
    rec.Attach(sdk);
    // Before initialisation every load is refused.
    sdk.LoadInterstitial("inter");
    sdk.Pump(0);
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0].code, AdErrorCode::kNotInitialized);

    Initialise();
    rec.events.clear();
    rec.errors.clear();
    sdk.settings().fillProbability = 0;
    sdk.LoadInterstitial("inter");
    sdk.LoadRewardedAd("rew");
    sdk.LoadRewardedAd("rew");  // already loading: no second callback
    RunUntil(2);
    // Requested at 0 and answered at 0.5, the default load time. The repeated rewarded load adds
    // no third entry.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"i:loadFailed@0.5", "r:loadFailed@0.5"}));
    for (const AdErrorInfo& e : rec.errors) EXPECT_EQ(e.code, AdErrorCode::kNoFill);
    EXPECT_FALSE(sdk.IsInterstitialReady("inter"));

    sdk.settings().fillProbability = 1;
    sdk.LoadInterstitial("inter");
    // The clock stood at 2 when this load was requested, so it is due at 2.5 and must not be ready
    // at 2.4.
    sdk.Pump(2.4);
    EXPECT_FALSE(sdk.IsInterstitialReady("inter"));
    sdk.Pump(2.5);
    EXPECT_TRUE(sdk.IsInterstitialReady("inter"));
    EXPECT_FALSE(sdk.IsRewardedAdReady("inter")) << "formats keep separate units";

    // A fill probability in between fills some loads and not others.
    sdk.settings().fillProbability = 0.5;
    int filled = 0;
    // A new unit each time keeps an earlier advert from counting as a fill. About 100 of 200 loads
    // should fill, with a standard deviation near 7, so the bounds of 60 and 140 leave more than
    // five deviations on either side.
    for (int i = 0; i < 200; ++i) {
        const std::string unit = std::to_string(i) + "-rewarded";
        sdk.LoadRewardedAd(unit);
        RunUntil(queue.Now() + 0.5, 0.5);
        filled += sdk.IsRewardedAdReady(unit) ? 1 : 0;
    }
    EXPECT_GT(filled, 60);
    EXPECT_LT(filled, 140);
}

TEST_F(AdsMediationSdkTest, AShownAdvertIsDisplayedPaysAndAfterTheShowTimeRewardsThenHides) {
    struct Case {
        bool rewardedFormat;
        bool grantReward;
        std::vector<std::string> expected;
    };
    // The show starts at 1 and lasts 2 seconds, so it ends at 3. The reward comes before the
    // hidden callback, and an interstitial gives none even with grantReward set.
    const Case cases[] = {
        {true, true, {"r:displayed@1", "r:revenue@1", "r:reward@3", "r:hidden@3"}},
        {true, false, {"r:displayed@1", "r:revenue@1", "r:hidden@3"}},
        {false, true, {"i:displayed@1", "i:revenue@1", "i:hidden@3"}},
    };
    for (const Case& c : cases) {
        sdk.Reset();
        queue.Reset();
        // Assigning a fresh value empties the three lists but keeps the object's address.
        rec = Recorder{};
        rec.Attach(sdk);
        Initialise();
        sdk.settings().grantReward = c.grantReward;
        const std::string unit = c.rewardedFormat ? "rew" : "inter";
        c.rewardedFormat ? sdk.LoadRewardedAd(unit) : sdk.LoadInterstitial(unit);
        RunUntil(1);
        // Drops the "loaded" event, so the expected lists start with the display.
        rec.events.clear();
        c.rewardedFormat ? sdk.ShowRewardedAd(unit) : sdk.ShowInterstitial(unit);
        // The advert counts as showing as soon as the show call returns, while its callbacks wait
        // for the next Pump.
        ASSERT_TRUE(sdk.showingAdvert());
        EXPECT_DOUBLE_EQ(sdk.showingAdvert()->secondsLeft, 2.0);
        RunUntil(6);
        EXPECT_EQ(rec.events, c.expected);
        ASSERT_EQ(rec.revenue.size(), 1u);
        EXPECT_EQ(rec.revenue[0].adUnitIdentifier, unit);
        EXPECT_FALSE(rec.revenue[0].networkName.empty());
        EXPECT_GT(rec.revenue[0].revenue, 0.0);
        EXPECT_LT(rec.revenue[0].revenue, 0.1);
        EXPECT_FALSE(sdk.showingAdvert());
        EXPECT_FALSE(c.rewardedFormat ? sdk.IsRewardedAdReady(unit) : sdk.IsInterstitialReady(unit))
            << "a shown advert is used up";
    }
}

TEST_F(AdsMediationSdkTest, ShowingWithoutALoadedAdvertFailsAtTheNextPump) {
    rec.Attach(sdk);
    Initialise();
    sdk.ShowInterstitial("inter");
    // The failure is not reported from inside the show call, so a caller never sees its handler
    // run before the call returns.
    EXPECT_TRUE(rec.events.empty());
    sdk.Pump(0.1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"i:displayFailed@0.1"}));
    EXPECT_EQ(rec.errors.at(0).code, AdErrorCode::kNotReady);
}

TEST_F(AdsMediationSdkTest, WhenThePlayerClosesTheAdvertTheCountdownDecidesTheReward) {
    rec.Attach(sdk);
    Initialise();
    sdk.settings().closeByPlayer = true;
    for (const bool closeEarly : {false, true}) {
        rec.events.clear();
        sdk.LoadRewardedAd("rew");
        RunUntil(queue.Now() + 0.5);
        rec.events.clear();
        // Nothing is reset between passes, so times are taken relative to this one: the first
        // advert is shown at 0.5, the second at 16.25.
        const double shownAt = queue.Now();
        sdk.ShowRewardedAd("rew");
        sdk.Pump(shownAt + 1);
        EXPECT_DOUBLE_EQ(sdk.showingAdvert()->secondsLeft, 1.0);
        // In the first pass the countdown runs out, stops at 0 and grants the reward while the
        // advert is still open. The second pass closes it with one second left and so earns
        // nothing.
        if (!closeEarly) {
            RunUntil(shownAt + 10);
            ASSERT_TRUE(sdk.showingAdvert()) << "stays until the player closes it";
            EXPECT_EQ(sdk.showingAdvert()->secondsLeft, 0.0);
            EXPECT_TRUE(sdk.showingAdvert()->rewardGranted);
        }
        sdk.ClickAdvert();
        sdk.CloseAdvert();
        sdk.Pump(queue.Now() + 0.25);
        EXPECT_FALSE(sdk.showingAdvert());
        RunUntil(queue.Now() + 5);
        const bool rewarded = std::find_if(rec.events.begin(), rec.events.end(), [](const std::string& e) {
                                  return e.starts_with("r:reward");
                              }) != rec.events.end();
        EXPECT_EQ(rewarded, !closeEarly);
        // Guards the index below: with fewer than two events the unsigned `size() - 2` would wrap
        // round.
        ASSERT_GE(rec.events.size(), 2u);
        // The last two events must be the click and the hide, so a reward can only have come
        // before them.
        EXPECT_TRUE(rec.events[rec.events.size() - 2].starts_with("r:clicked"));
        EXPECT_TRUE(rec.events.back().starts_with("r:hidden"));
    }
}

// A fake GUI that writes down what it is asked to draw and presses a chosen button.
struct TextGui final : ISdkGui {
    std::vector<std::string> lines;
    std::string press;
    bool BeginWindow(std::string_view title, bool*) override {
        lines.push_back("window " + std::string(title));
        return true;
    }
    void EndWindow() override {}
    void Text(std::string_view text) override { lines.emplace_back(text); }
    void Separator() override {}
    // A test presses a button by putting its label in `press`; the press takes effect while that
    // button is being drawn.
    bool Button(std::string_view label) override { return label == press; }
};

TEST_F(AdsMediationSdkTest, TheMediationDebuggerShowsTheSdkStateUntilClosed) {
    TextGui gui;
    DrawMediationDebugger(gui, sdk);
    EXPECT_TRUE(gui.lines.empty()) << "nothing is drawn while the debugger is closed";

    sdk.SetSdkKey("sdk-key-1");
    Initialise();
    // No load can fill, so the one requested here fails at 0.5. By the Pump at 1 the unit is idle
    // again with one load and one failure.
    sdk.settings().fillProbability = 0;
    sdk.LoadInterstitial("inter-1");
    sdk.Pump(1);
    sdk.SetHasUserConsent(true);
    sdk.ShowMediationDebugger();
    DrawMediationDebugger(gui, sdk);
    auto has = [&](const std::string& text) {
        return std::find(gui.lines.begin(), gui.lines.end(), text) != gui.lines.end();
    };
    EXPECT_TRUE(has("SDK key: sdk-key-1"));
    EXPECT_TRUE(has("State: initialised"));
    EXPECT_TRUE(has("User consent: given"));
    EXPECT_TRUE(has("interstitial inter-1: idle"));
    EXPECT_TRUE(has("  loads 1, fills 0, failures 1, shows 0"));
    EXPECT_TRUE(sdk.isMediationDebuggerOpen());

    // The debugger learns of the press only while drawing, so it takes another draw call to close
    // it.
    gui.press = "Close";
    DrawMediationDebugger(gui, sdk);
    EXPECT_FALSE(sdk.isMediationDebuggerOpen());
}

}  // namespace
}  // namespace engine::sdk
