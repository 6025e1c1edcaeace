// Puts every simulated SDK back to its state at process start (tests and tools that run several
// sessions in one process). Simulation settings of the advert SDK are kept.
#pragma once

namespace engine::sdk {

void ResetAllSdks();

}  // namespace engine::sdk
