/*
 * Builds and tears down the surroundings of an advert test, so that no SDK state, settings or
 * files pass from one test to the next. The constructor prepares the global state first and
 * creates the harness last; the destructor drops the harness before it resets that state. The
 * helpers then create services, step frames and read the event file back.
 */
#include "AdsTestFixture.h"

#include <fstream>

#include "client/services/ads/RegisterAdsTypes.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/SdkReset.h"
#include "engine/sdk/runtime/SdkModule.h"

namespace gstest {

AdsTestFixture::AdsTestFixture() {
    _dataDir = std::filesystem::temp_directory_path() /
               ("gs-ads-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run of the same test may have left.
    std::filesystem::remove_all(_dataDir);
    engine::Paths::SetPersistentDataPath(_dataDir.string());
    engine::sdk::ResetAllSdks();
    sdk().settings() = engine::sdk::AdsSimulationSettings{};
    // A fixed seed makes random draws repeat from run to run.
    engine::Random::Seed(11);
    Client::RegisterAdsTypes();
    engine::sdk::RegisterSdkComponents();
    _harness = std::make_unique<engine::TestHarness>(kFrame);
    _harness->AddModule(std::make_unique<engine::sdk::SdkModule>());
}

AdsTestFixture::~AdsTestFixture() {
    // Explicit because members are otherwise destroyed after this body, when the SDKs would
    // already be reset.
    _harness.reset();
    engine::sdk::ResetAllSdks();
    sdk().settings() = engine::sdk::AdsSimulationSettings{};
    engine::Paths::SetPersistentDataPath("");
    std::filesystem::remove_all(_dataDir);
}

Client::AdsConfig AdsTestFixture::TestConfig(int32_t cooldownSeconds) {
    Client::AdsConfig config;
    config.adsService.sdkKey = "sdk-key";
    config.adsService.android = {"inter-key", "rewarded-key"};
    // Different from the Android keys, so choosing the wrong platform shows up in the tests.
    config.adsService.ios = {"ios-inter-key", "ios-rewarded-key"};
    config.interstitialCooldownInSeconds = cooldownSeconds;
    return config;
}

Client::AdsService& AdsTestFixture::CreateAdsService(const Client::AdsConfig& config,
                                                     bool withNetServicesInit) {
    engine::GameObject* services = engine::GameObject::Create("NetServices");
    auto* ads = services->AddComponent<Client::AdsService>();
    auto root = std::make_shared<Client::Config>();
    root->adsConfig = config;
    // Set before any frame is stepped, as the service starts in the first one.
    ads->config = engine::AssetRef<Client::Config>("test/Config.json", root);
    if (withNetServicesInit) {
        auto* net = services->AddComponent<Client::NetServicesInit>();
        net->analyticsReporterPrefab =
            engine::Assets::LoadRef<engine::Template>("config/ads/AnalyticsReporter.json");
        net->attributionPrefab = engine::Assets::LoadRef<engine::Template>("config/ads/AttributionSdk.json");
        net->thirdAnalyticsPrefab =
            engine::Assets::LoadRef<engine::Template>("config/ads/ThirdAnalyticsSdk.json");
    }
    return *ads;
}

double AdsTestFixture::Realtime() const {
    return engine::Time::RealtimeSinceStartup();
}

// Returns at once when the clock is already there; the small tolerance keeps rounding from costing
// an extra frame.
void AdsTestFixture::RunUntilRealtime(double seconds) {
    while (Realtime() < seconds - 1e-9) _harness->Step();
}

// A missing file gives an empty list. The ordered JSON type keeps the parameters in file order,
// which some tests compare.
std::vector<nlohmann::ordered_json> AdsTestFixture::Events() const {
    std::vector<nlohmann::ordered_json> out;
    std::ifstream in(_dataDir / "analytics" / "events.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
    return out;
}

std::vector<std::string> AdsTestFixture::EventKeys() const {
    std::vector<std::string> keys;
    for (const auto& e : Events()) {
        std::string key = e["name"].get<std::string>();
        // A "video_ads_watch" event with result "start" becomes "video_ads_watch/start"; a
        // purchase has no result and stays "purchase".
        if (e["params"].contains("result")) key += "/" + e["params"]["result"]["value"].get<std::string>();
        keys.push_back(key);
    }
    return keys;
}

}  // namespace gstest
