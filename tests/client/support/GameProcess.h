// Puts back what a run of the game leaves behind in the process: the service singletons, the save
// folder check, the simulated SDKs and their advert settings. Tests and benchmarks that load the
// real scenes more than once in a process call it between runs. No test framework needed.
#pragma once

#include "client/services/AdsService.h"
#include "client/services/NetServicesInit.h"
#include "client/services/SaveService.h"
#include "client/view/SaveNotice.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/SdkReset.h"
#include "shared/SaveUtility.h"
#include "shared/Service.h"

namespace gstest {

inline void ResetGameProcess() {
    Vortell::Service<Client::SaveService>::Reset();
    Vortell::Service<Client::NetServicesInit>::Reset();
    Vortell::Service<Client::AdsService>::Reset();
    Vortell::SaveUtility::ResetFolderCheck();
    Client::SaveNotice::ShownThisRun() = false;
    engine::sdk::ResetAllSdks();
    engine::sdk::AdsMediationSdk::Instance().settings() = engine::sdk::AdsSimulationSettings{};
}

}  // namespace gstest
