// A headless run with the SDK module, a fixed frame time of 0.25 s (every advert timing lands
// exactly on a frame), a private data directory for the analytics file, and helpers to build the
// services object and read back the events that were recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "client/config/AdsConfig.h"
#include "client/services/AdsService.h"
#include "client/services/NetServicesInit.h"
#include "engine/app/TestHarness.h"
#include "engine/sdk/AdsMediationSdk.h"

namespace gstest {

class AdsTestFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.25;

    AdsTestFixture();
    ~AdsTestFixture() override;

    engine::sdk::AdsMediationSdk& sdk() { return engine::sdk::AdsMediationSdk::Instance(); }
    engine::TestHarness& harness() { return *_harness; }
    engine::CaptureSink& log() { return _harness->log(); }

    // Advert settings as a test wants them; keys "inter-key" and "rewarded-key".
    static Client::AdsConfig TestConfig(int32_t cooldownSeconds = 60);
    // A services object carrying an AdsService (and a NetServicesInit when asked).
    Client::AdsService& CreateAdsService(const Client::AdsConfig& config, bool withNetServicesInit = false);
    // Runs frames until the run's real time reaches `seconds`.
    void RunUntilRealtime(double seconds);
    double Realtime() const;
    // Every event line of the analytics file, in order.
    std::vector<nlohmann::ordered_json> Events() const;
    // "name" or "name/result" (when the event has a result), for order checks.
    std::vector<std::string> EventKeys() const;

    std::filesystem::path _dataDir;
    std::unique_ptr<engine::TestHarness> _harness;
};

}  // namespace gstest
