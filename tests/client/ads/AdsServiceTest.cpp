/*
 * Runs the advert service against the simulated mediation SDK and checks what a caller can see:
 * its request flags, the captured log and the event file. A typical test creates the service,
 * steps frames until the adverts are loaded, makes a request, then steps on until the simulated
 * advert has closed. The SDK is one shared instance, so tests that go through several cases
 * destroy the service and reset the SDK between rounds. Where the SDK's own timing would not give
 * the wanted order or failure, a test invokes the SDK's events by hand.
 */
#include <gtest/gtest.h>

#include "AdsTestFixture.h"
#include "client/services/AdsServiceDebugButton.h"
#include "engine/core/Time.h"
#include "engine/core/Url.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

namespace Client {
namespace {

using engine::sdk::ConsentDialogState;

class AdsServiceTest : public gstest::AdsTestFixture {
protected:
    // Starts the service and runs until both adverts are loaded (init 0.5 s, loads 0.5 s).
    AdsService& StartLoaded(const AdsConfig& config = TestConfig()) {
        AdsService& ads = CreateAdsService(config);
        // The argument is a point on the run's clock, not a duration. Called later in a test, with
        // the clock already past 1.5, this would step no frame at all, so it belongs before other
        // running.
        RunUntilRealtime(1.5);
        EXPECT_TRUE(sdk().IsInterstitialReady("inter-key"));
        EXPECT_TRUE(sdk().IsRewardedAdReady("rewarded-key"));
        return ads;
    }
};

TEST_F(AdsServiceTest, StartsTheSdkWithTheConfiguredKeysAndRecordsWhetherConsentApplies) {
    struct Case {
        ConsentDialogState reported;
        bool needShowGdrp;
    };
    // Unknown must give the same answer as DoesNotApply: consent is needed on a definite Applies
    // alone.
    for (const Case c :
         {Case{ConsentDialogState::Applies, true}, Case{ConsentDialogState::DoesNotApply, false},
          Case{ConsentDialogState::Unknown, false}}) {
        SCOPED_TRACE(std::string(engine::sdk::ToString(c.reported)));
        sdk().Reset();
        // Without this, the Contains checks below could match lines logged in the previous round.
        log().Clear();
        sdk().settings().consentDialogState = c.reported;
        AdsService& ads = CreateAdsService(TestConfig());
        // One frame is 0.25 s, enough to start the service but short of the 0.5 s the SDK takes,
        // which is why the two initialised flags differ here.
        harness().Step();
        EXPECT_TRUE(log().Contains("AdsService.Start"));
        EXPECT_TRUE(ads.isInitialized()) << "set at start, before the SDK reports";
        EXPECT_FALSE(sdk().IsInitialized());
        EXPECT_EQ(sdk().sdkKey(), "sdk-key");

        // Measured from the current clock, because it keeps rising from round to round.
        RunUntilRealtime(Realtime() + 0.5);
        EXPECT_TRUE(sdk().IsInitialized());
        EXPECT_TRUE(log().Contains("AdsService.OnInitializedEvent"));
        EXPECT_TRUE(log().Contains("AdsService.LoadInterstitial(adUnitId=inter-key)"));
        EXPECT_EQ(ads.needShowGdrp(), c.needShowGdrp);
        RunUntilRealtime(Realtime() + 0.5);
        EXPECT_TRUE(
            log().Contains("AdsService.OnInterstitialLoadedEvent(adUnitId=inter-key, adInfo=[AdInfo"));
        EXPECT_TRUE(ads.IsRewardedVideoAvailable());
        // The old service goes before the next round creates another one on the same SDK instance.
        engine::Destroy(&ads.gameObject());
        harness().Step();
    }
}

TEST_F(AdsServiceTest, TheInterstitialCooldownCountsFromTheLastCloseInDoublePrecision) {
    AdsService& ads = StartLoaded(TestConfig(60));
    // At start prevInterstitialTime is 0 and the clock is far below the cooldown.
    ads.ShowInterstitialIfReady(1);
    EXPECT_TRUE(ads.interstitialFinished);
    EXPECT_FALSE(sdk().showingAdvert());

    // Sampled once, and no frame is stepped until the advert is showing, so both attempts below
    // are judged at the same clock value.
    const double now = engine::Time::TimeSinceStart();
    // Backdating the last close stands in for waiting: 59.9 s have passed of a 60 s cooldown, so
    // the request is refused and ends at once.
    ads.prevInterstitialTime = now - 59.9;
    ads.ShowInterstitialIfReady(2);
    EXPECT_TRUE(ads.interstitialFinished);
    EXPECT_FALSE(sdk().showingAdvert());
    EXPECT_TRUE(Events().empty()) << "a request stopped by the cooldown sends no event";

    // Exactly 60 s have passed and the request goes through, so the limit itself counts as
    // elapsed.
    ads.prevInterstitialTime = now - 60.0;
    ads.ShowInterstitialIfReady(3);
    EXPECT_FALSE(ads.interstitialFinished) << "ends when the SDK reports the advert closed";
    ASSERT_TRUE(sdk().showingAdvert());
    EXPECT_EQ(EventKeys(),
              (std::vector<std::string>{"video_ads_available/success", "video_ads_watch/start"}));

    // Closing ends the request, restarts the cooldown at the engine time of the close and loads anew.
    harness().StepSeconds(2.25);
    EXPECT_TRUE(ads.interstitialFinished);
    EXPECT_TRUE(log().Contains("AdsService.OnInterstitialDismissedEvent"));
    // The advert closes 2.0 s after the request, one frame before the 2.25 s step ends. The
    // expected value therefore proves that the time is taken at the close and not at a later
    // frame.
    EXPECT_DOUBLE_EQ(ads.prevInterstitialTime, now + 2.0);
    // The first load came from initialisation, the second from the close.
    EXPECT_EQ(sdk().debuggerData().adUnits.at(0).loads, 2);
}

TEST_F(AdsServiceTest, SkipAdEndsBothRequestsAtOnceWithoutEventsOrReward) {
    // A cooldown of 0 lets an interstitial through at any time, so skipAd is the sole reason that
    // nothing is shown.
    AdsService& ads = StartLoaded(TestConfig(0));
    ads.skipAd = true;
    ads.ShowInterstitialIfReady(5);
    ads.ShowRewardedVideo("get_units", 5);
    EXPECT_TRUE(ads.interstitialFinished);
    EXPECT_TRUE(ads.rewardedVideoFinished);
    EXPECT_FALSE(ads.rewardedVideoRewardEarned);
    // Longer than an advert runs, so a reward or event arriving late would still be caught by the
    // checks below.
    harness().StepSeconds(3);
    EXPECT_FALSE(ads.rewardedVideoRewardEarned);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(sdk().debuggerData().adUnits.at(0).shows + sdk().debuggerData().adUnits.at(1).shows, 0);
}

TEST_F(AdsServiceTest, ARewardedRequestReportsItsPlacementAndEndsWithOrWithoutTheReward) {
    struct Case {
        bool loaded;
        bool reward;
        std::vector<std::string> events;
    };
    // The first two cases expect identical events: whether the reward was granted shows in
    // rewardedVideoRewardEarned and not in the event file.
    const Case cases[] = {
        {true, true, {"video_ads_available/success", "video_ads_started/start", "video_ads_watch/watched"}},
        {true, false, {"video_ads_available/success", "video_ads_started/start", "video_ads_watch/watched"}},
        {false, false, {"video_ads_available/not_available"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "loaded " << c.loaded << " reward " << c.reward);
        sdk().settings().fillProbability = c.loaded ? 1 : 0;
        sdk().settings().grantReward = c.reward;
        // Events() reads the whole file, so the earlier rounds' lines have to go before the order
        // is compared.
        std::filesystem::remove_all(_dataDir / "analytics");
        AdsService& ads = CreateAdsService(TestConfig());
        RunUntilRealtime(Realtime() + 1.5);  // start, initialisation, load
        EXPECT_EQ(ads.IsRewardedVideoAvailable(), c.loaded);

        ads.ShowRewardedVideo("get_hp", 4);
        // With nothing loaded the request ends inside the call; with an advert loaded it stays
        // open until the SDK reports back.
        EXPECT_EQ(ads.rewardedVideoFinished, !c.loaded);
        harness().StepSeconds(2.5);
        EXPECT_TRUE(ads.rewardedVideoFinished);
        EXPECT_EQ(ads.rewardedVideoRewardEarned, c.reward);
        EXPECT_EQ(EventKeys(), c.events);
        for (const auto& e : Events()) {
            EXPECT_EQ(e["params"]["ad_type"]["value"], "rewarded");
            EXPECT_EQ(e["params"]["placement"]["value"], "get_hp");
            EXPECT_EQ(e["params"]["connection"]["value"], engine::IsNetworkReachable());
            // The level number is checked on the watch event alone; the other parameters are
            // checked on every event of the request.
            if (e["name"] == "video_ads_watch") {
                EXPECT_EQ(e["params"]["level_number"]["type"], "int");
                EXPECT_EQ(e["params"]["level_number"]["value"], 4);
            }
        }
        engine::Destroy(&ads.gameObject());
        harness().Step();
        sdk().Reset();
    }
}

TEST_F(AdsServiceTest, AHiddenReportBeforeTheRewardIsSeenAsFinishedWithoutReward) {
    AdsService& ads = StartLoaded();
    ads.ShowRewardedVideo("get_damage", 2);
    harness().Step();  // displayed
    // Copied by value, since the same info is passed to both events below, after the advert has
    // been reported hidden.
    const engine::sdk::AdInfo info = sdk().showingAdvert()->info;
    // The SDK's own order is reward then hidden; a real network may report them the other way,
    // in different frames.
    sdk().rewarded.onAdHidden.Invoke("rewarded-key", info);
    // A caller that reads the reward flag as soon as the request is finished sees no reward in
    // this order of events.
    EXPECT_TRUE(ads.rewardedVideoFinished);
    EXPECT_FALSE(ads.rewardedVideoRewardEarned);
    EXPECT_TRUE(log().Contains("OnRewardedAdHiddenEvent"));
    EXPECT_TRUE(log().Contains("rewardedVideoFinished"));
    sdk().rewarded.onAdReceivedReward.Invoke("rewarded-key", {"reward", 1}, info);
    // The late reward still sets the flag, although the request has already finished.
    EXPECT_TRUE(ads.rewardedVideoRewardEarned);
    EXPECT_TRUE(log().Contains("OnRewardedAdReceivedRewardEvent"));
}

TEST_F(AdsServiceTest, FailedLoadsRetryWithACappedExponentialBackOffUntilOneSucceeds) {
    sdk().settings().fillProbability = 0;
    AdsService& ads = CreateAdsService(TestConfig());
    std::vector<double> failures;
    // Failure times are taken inside the SDK's event, while load times are read after the frame in
    // which the load count rose. The difference between the two is the back-off.
    sdk().interstitial.onAdLoadFailed.Add([&](const std::string&, const engine::sdk::AdErrorInfo&) {
        failures.push_back(sdk().queue().Now());
    });
    std::vector<double> loads;
    // Looks the unit up by format and gives 0 while the SDK does not list it yet, so the first
    // load also counts as a rise.
    auto interstitialLoads = [&] {
        for (const auto& unit : sdk().debuggerData().adUnits)
            if (unit.format == engine::sdk::AdFormat::Interstitial) return unit.loads;
        return 0;
    };
    while (failures.size() < 8) {
        const int before = interstitialLoads();
        harness().Step();
        if (interstitialLoads() > before) loads.push_back(Realtime());
        // Guards against an endless loop. The expected run is far shorter: the delays add up to
        // 190 s, and eight loads of 0.5 s add 4 s.
        ASSERT_LT(Realtime(), 400.0);
    }
    EXPECT_EQ(ads.interstitialLoadingRetries, 8);
    std::vector<double> delays;
    // Pairs failure i with the load that follows it, so eight loads and eight failures give seven
    // delays. Loads[0] is the first attempt and has no failure before it.
    for (size_t i = 0; i + 1 < loads.size() && i < 7; ++i) delays.push_back(loads[i + 1] - failures[i]);
    // The delay doubles from 2 s and stops at 64 s, which the sixth and seventh retries share.
    // Exact comparison works because quarter-second frames add up without rounding.
    EXPECT_EQ(delays, (std::vector<double>{2, 4, 8, 16, 32, 64, 64}));
    EXPECT_EQ(log().Count("AdsService.OnInterstitialLoadFailedEvent(adUnitId=inter-key, errorInfo="), 8);
    EXPECT_EQ(ads.rewardedVideoLoadingRetries, 8) << "rewarded loads back off the same way";

    sdk().settings().fillProbability = 1;
    // The retry after the eighth failure is up to 64 s away and its load takes another 0.5 s. One
    // success sets both counters back to 0.
    RunUntilRealtime(Realtime() + 64.5);
    EXPECT_EQ(ads.interstitialLoadingRetries, 0);
    EXPECT_EQ(ads.rewardedVideoLoadingRetries, 0);
    EXPECT_TRUE(sdk().IsInterstitialReady("inter-key"));
}

TEST_F(AdsServiceTest, AFailedInterstitialDisplayEndsTheRequestAndLoadsAgain) {
    AdsService& ads = StartLoaded(TestConfig(0));
    sdk().ShowInterstitial("inter-key");  // someone else takes the advert first
    ads.ShowInterstitialIfReady(1);       // not ready any more: nothing to show
    EXPECT_TRUE(ads.interstitialFinished);
    EXPECT_EQ(EventKeys(), std::vector<std::string>{"video_ads_available/not_available"});
    // Now a display that fails in the SDK.
    harness().StepSeconds(3);
    // The three seconds let the other caller's advert run out and a fresh one load; without a
    // ready advert the next request would end at once and never reach the display failure.
    ASSERT_TRUE(sdk().IsInterstitialReady("inter-key"));
    ads.ShowInterstitialIfReady(1);
    ASSERT_FALSE(ads.interstitialFinished);
    // Invoked by hand to end a request that is still open.
    sdk().interstitial.onAdDisplayFailed.Invoke("inter-key", {-1, "renderer lost"}, {});
    EXPECT_TRUE(ads.interstitialFinished);
    EXPECT_TRUE(
        log().Contains("AdsService.OnInterstitialAdFailedToDisplayEvent(adUnitId=inter-key, errorInfo="));
}

TEST(AdsConfig, LoadsFromDataAndAlwaysUsesTheAndroidKeys) {
    const auto json = nlohmann::json::parse(R"({
        "adsService": {"sdkKey": "k", "android": {"interstitialKey": "a-i", "rewardedKey": "a-r"},
                       "ios": {"interstitialKey": "i-i", "rewardedKey": "i-r"}},
        "interstitialCooldownInSeconds": 45, "minLevelForRewardedVideos": 3})");
    AdsConfig config;
    engine::LoadContext ctx("config/Config.json");
    engine::LoadFields(config, json, ctx);
    // The accessors give the Android keys even though the iOS block was read into its own fields.
    EXPECT_EQ(config.adsService.interstitialKey(), "a-i");
    EXPECT_EQ(config.adsService.rewardedKey(), "a-r");
    EXPECT_EQ(config.adsService.ios.rewardedKey, "i-r");
    EXPECT_EQ(config.interstitialCooldownInSeconds, 45);
    EXPECT_EQ(config.minLevelForRewardedVideos, 3);

    // A misspelt field is an error that names the file, the place and the field.
    const auto bad = nlohmann::json::parse(R"({"adsService": {"sdkKey": "k", "andriod": {}}})");
    AdsConfig other;
    engine::LoadContext badCtx("config/Config.json");
    // ADD_FAILURE catches the case where the unknown field is accepted without an exception.
    try {
        engine::LoadFields(other, bad, badCtx);
        ADD_FAILURE() << "expected an error";
    } catch (const engine::AssetError& e) {
        EXPECT_EQ(e.file(), "config/Config.json");
        EXPECT_NE(std::string(e.what()).find("andriod"), std::string::npos) << e.what();
    }
}

TEST_F(AdsServiceTest, TheDebugButtonOpensTheMediationDebuggerOnEveryFifthPress) {
    auto* button = engine::GameObject::Create("DebugButton")->AddComponent<AdsServiceDebugButton>();
    std::vector<int> openedAt;
    for (int press = 1; press <= 15; ++press) {
        button->OnPressed();
        // Closing the debugger after noting the press makes the next check speak for the next
        // press alone.
        if (sdk().isMediationDebuggerOpen()) {
            openedAt.push_back(press);
            sdk().CloseMediationDebugger();
        }
    }
    EXPECT_EQ(openedAt, (std::vector<int>{5, 10, 15}));
    // The counter starts again at each opening, so 15 presses, three full rounds of five, leave it
    // at 0.
    EXPECT_EQ(button->pressCount, 0);
    EXPECT_EQ(log().Count("ShowMediationDebugger"), 3);
}

}  // namespace
}  // namespace Client
