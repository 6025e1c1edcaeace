// How the simulated SDKs join the app: the engine module that delivers their callbacks once per
// frame, their command-line options, and the components that SDK object templates carry.
//
//     engine::sdk::InstallSdk();   // in main, before App::Run (registers all three)
//
// Decisions:
// - Callbacks are delivered at frame step 1 (BeginFrame), after platform events, with the run's
//   real time: under --fixed-dt that is the virtual clock, so advert timings replay exactly.
// - Windowed play leaves a shown advert on screen until the player closes the overlay; headless
//   runs close it after the show time (AdsSimulationSettings::closeByPlayer, set at Startup).
#pragma once

#include <string_view>

#include "engine/scene/EngineModule.h"

namespace engine::sdk {

class SdkModule final : public EngineModule {
public:
    std::string_view Name() const override { return "sdk"; }
    void Startup() override;
    void BeginFrame() override;
};

// Adds every --ads-... option to engine::Options; each writes AdsMediationSdk::Instance().settings().
void RegisterSdkOptions();
// Registers the SDK object components (AnalyticsReporterObject, AttributionSdkObject,
// ThirdAnalyticsSdkObject) with the type registry. Safe to call more than once.
void RegisterSdkComponents();
// RegisterSdkOptions, RegisterSdkComponents and the SdkModule.
void InstallSdk();

}  // namespace engine::sdk
