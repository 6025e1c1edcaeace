// Fixture for tests that run the real first or level scenes: a fresh data directory, the
// process-wide services and simulated SDKs reset before and after, and a harness with the SDK
// module and the advert types installed.
#pragma once

#include <memory>

#include "client/services/AdsService.h"
#include "client/services/NetServicesInit.h"
#include "client/services/SaveService.h"
#include "client/services/ads/RegisterAdsTypes.h"
#include "engine/app/TestHarness.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/SdkReset.h"
#include "engine/sdk/runtime/SdkModule.h"
#include "shared/SaveUtility.h"
#include "shared/Service.h"
#include "tests/client/support/GameProcess.h"
#include "tests/shared/TempDataDir.h"

namespace gstest {

class LevelSceneTest : public TempDataDirTest {
protected:
    void SetUp() override {
        TempDataDirTest::SetUp();
        ResetProcess();
    }
    void TearDown() override {
        harness.reset();
        ResetProcess();
        TempDataDirTest::TearDown();
    }
    static void ResetProcess() { ResetGameProcess(); }
    // A harness stepping `fixedDt` seconds a frame, with the SDK module and the advert types.
    engine::TestHarness& StartHarness(double fixedDt = 0.02) {
        harness = std::make_unique<engine::TestHarness>(fixedDt);
        engine::sdk::RegisterSdkComponents();
        Client::RegisterAdsTypes();
        harness->AddModule(std::make_unique<engine::sdk::SdkModule>());
        return *harness;
    }

    std::unique_ptr<engine::TestHarness> harness;
};

}  // namespace gstest
