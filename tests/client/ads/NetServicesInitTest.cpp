/*
 * Checks how the other SDKs are started once the mediation SDK reports that it is ready, and what
 * reaches the event file afterwards. The tests put NetServicesInit on the same object as the
 * advert service, step frames, then query the SDKs' static state, the log and the recorded events.
 * They cover the normal start, a step that throws, an unresolved dependency and the full event
 * sequence of one interstitial.
 */
#include <gtest/gtest.h>

#include "AdsTestFixture.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/sdk/AttributionSdk.h"
#include "engine/sdk/RevenueAnalytics.h"
#include "engine/sdk/SdkReset.h"
#include "engine/sdk/SocialSdk.h"
#include "engine/sdk/ThirdAnalyticsSdk.h"
#include "engine/sdk/runtime/AttributionSdkObject.h"

namespace Client {
namespace {

using engine::sdk::AttributionSdk;
using engine::sdk::DependencyStatus;
using engine::sdk::RevenueAnalytics;

class NetServicesInitTest : public gstest::AdsTestFixture {};

TEST_F(NetServicesInitTest,
       StartsTheSdksWhenTheMediationSdkIsReadyAndAttributionAfterOneAndAHalfRealSeconds) {
    // A time scale of 0 stops scaled time while real time runs on, so the second round fails if
    // the attribution delay is counted in game time.
    for (const float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE(timeScale);
        // The started flags belong to the process, so the second round would otherwise find them
        // already set.
        engine::sdk::ResetAllSdks();
        log().Clear();
        engine::Time::SetTimeScale(timeScale);
        CreateAdsService(TestConfig(), /*withNetServicesInit=*/true);
        const double start = Realtime();
        // A value of -1 means not seen yet; the checks in the loop then keep the first frame in
        // which each state is observed.
        double initialisedAt = -1, attributionAt = -1;
        while (Realtime() < start + 4) {
            harness().Step();
            if (initialisedAt < 0 && sdk().IsInitialized()) initialisedAt = Realtime();
            if (attributionAt < 0 && AttributionSdk::IsStarted()) attributionAt = Realtime();
        }
        ASSERT_GE(initialisedAt, 0);
        // Both times are read at the end of a frame, so 1.5 s is exactly six frames.
        EXPECT_DOUBLE_EQ(attributionAt - initialisedAt, 1.5);
        EXPECT_TRUE(engine::sdk::SocialSdk::IsStarted());
        EXPECT_TRUE(engine::sdk::ThirdAnalyticsSdk::IsStarted());
        EXPECT_TRUE(RevenueAnalytics::IsStarted());
        EXPECT_TRUE(log().Contains("NetServicesInit.OnInitializedEvent"));
        auto* attribution = engine::FindObjectOfType<engine::sdk::AttributionSdkObject>();
        ASSERT_NE(attribution, nullptr);
        EXPECT_TRUE(attribution->gameObject().isPersistent());
        ASSERT_NE(engine::GameObject::Find("AnalyticsReporter"), nullptr);
        EXPECT_TRUE(engine::GameObject::Find("AnalyticsReporter")->isPersistent());
        EXPECT_TRUE(engine::GameObject::Find("ThirdAnalyticsSdk")->isPersistent());
    }
    // The scale is global and must not carry over into other tests.
    engine::Time::SetTimeScale(1);
}

TEST_F(NetServicesInitTest, AnExceptionInAStartStepIsLoggedAndTheRestOfTheBatchSkipped) {
    CreateAdsService(TestConfig(), true);
    auto* net = engine::FindObjectOfType<NetServicesInit>();
    // Emptied after creation but before the first frame, so the start step finds no template and
    // throws.
    net->analyticsReporterPrefab = {};
    // Well past the ready report plus 1.5 s, so an attribution SDK that is still unstarted was
    // skipped and is not merely late.
    RunUntilRealtime(4);
    // The two literals join without a separator, as the log puts the exception's text directly
    // after the event name.
    EXPECT_TRUE(
        log().Contains("NetServicesInit.OnSdkInitializedEventException"
                       "NetServicesInit: the template analyticsReporterPrefab is not set",
                       engine::LogLevel::Error));
    EXPECT_TRUE(log().Contains("NetServicesInit.OnInitializedEvent", engine::LogLevel::Info));
    EXPECT_TRUE(engine::sdk::SocialSdk::IsStarted()) << "the step before the failing one ran";
    EXPECT_FALSE(engine::sdk::ThirdAnalyticsSdk::IsStarted());
    EXPECT_FALSE(AttributionSdk::IsStarted());
}

TEST_F(NetServicesInitTest, WithoutItsDependenciesTheRevenueSdkStaysUnstartedAndTheGameGoesOn) {
    // Set before any frame runs, so it is in place when the dependencies are asked for.
    RevenueAnalytics::SetSimulatedDependencyStatus(DependencyStatus::UnavailableMissing);
    AdsService& ads = CreateAdsService(TestConfig(0), true);
    RunUntilRealtime(1.5);
    EXPECT_TRUE(
        log().Contains("NetServicesInit: could not resolve all revenue analytics dependencies: "
                       "UnavailableMissing",
                       engine::LogLevel::Error));
    EXPECT_FALSE(RevenueAnalytics::IsStarted());
    ads.ShowInterstitialIfReady(1);
    harness().StepSeconds(3);
    EXPECT_TRUE(ads.interstitialFinished);
    // With the revenue SDK running, the purchase would be the last event; ending on the watch
    // event shows that none was sent.
    EXPECT_EQ(EventKeys().back(), "video_ads_watch/watched") << "no purchase event";
}

// The events after a won level's "win.next" with an interstitial ready: the advert service's
// reports, then the revenue SDK's purchase event with its five parameters in order.
TEST_F(NetServicesInitTest, AnInterstitialBetweenLevelsReportsAvailabilityStartWatchAndRevenueInOrder) {
    // The cooldown must be 0 here: with 60, a request about 1.5 s into the run would be refused
    // and no event recorded.
    AdsService& ads = CreateAdsService(TestConfig(0), true);
    RunUntilRealtime(1.5);
    ads.ShowInterstitialIfReady(7);
    harness().StepSeconds(3);
    EXPECT_EQ(EventKeys(), (std::vector<std::string>{"video_ads_available/success", "video_ads_watch/start",
                                                     "video_ads_watch/watched", "purchase"}));
    const auto events = Events();
    // Stops the test before the indexing below could run past the end.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1]["params"]["level_number"]["value"], 7);
    std::vector<std::string> watchKeys;
    // The ordered JSON type iterates in the order written, so this compares the order of the
    // parameters as well as their names.
    for (const auto& [key, value] : events[2]["params"].items()) watchKeys.push_back(key);
    EXPECT_EQ(watchKeys,
              (std::vector<std::string>{"ad_type", "placement", "result", "connection", "level_number"}));

    const auto& purchase = events[3];
    EXPECT_EQ(purchase["sdk"], "revenue");
    EXPECT_EQ(purchase["name"], std::string(RevenueAnalytics::kEventPurchase));
    std::vector<std::string> keys, types;
    for (const auto& [key, value] : purchase["params"].items()) {
        keys.push_back(key);
        types.push_back(value["type"]);
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{"adUnitIdentifier", "currency", "location", "networkName", "value"}));
    EXPECT_EQ(types, (std::vector<std::string>{"string", "string", "string", "string", "double"}));
    EXPECT_EQ(purchase["params"]["adUnitIdentifier"]["value"], "inter-key");
    EXPECT_EQ(purchase["params"]["currency"]["value"], "USD");
    EXPECT_EQ(purchase["params"]["location"]["value"], "US");
    // The network name and the revenue are only required to be present and positive, while the
    // other three parameters have fixed values.
    EXPECT_FALSE(purchase["params"]["networkName"]["value"].get<std::string>().empty());
    EXPECT_GT(purchase["params"]["value"]["value"].get<double>(), 0.0);
}

}  // namespace
}  // namespace Client
