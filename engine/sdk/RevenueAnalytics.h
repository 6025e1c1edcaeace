// The revenue analytics SDK: receives the advert-revenue events. Before use it checks its
// dependencies, asynchronously (the result arrives through SdkCallbackQueue at the next Pump);
// the default app instance starts it. Its events go to the analytics events file with the marker
// "sdk":"revenue".
//
// Decisions: the dependency check's outcome is a simulation setting (Available unless a test or
// tool says otherwise). An event logged before the SDK has started is dropped with a warning,
// because an unstarted SDK has nowhere to send it; nothing is queued.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/sdk/AnalyticsParams.h"

namespace engine::sdk {

enum class DependencyStatus {
    Available,            // everything the SDK needs is present: it may be started
    UnavailableMissing,   // a required component is missing
    UnavailableOutdated,  // a required component is too old
    UnavailableOther,     // any other reason
};
std::string_view ToString(DependencyStatus status);

// What DefaultInstance() returns: the started SDK.
class RevenueAnalyticsApp {
public:
    const std::string& name() const { return _name; }

private:
    friend class RevenueAnalytics;
    std::string _name = "[DEFAULT]";
};

class RevenueAnalytics {
public:
    // Name of the SDK's standard purchase event.
    static constexpr std::string_view kEventPurchase = "purchase";

    // Calls `done` with the outcome at the next Pump of SdkCallbackQueue::Shared().
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    // The default app instance; the first call starts the SDK (and logs it).
    static RevenueAnalyticsApp& DefaultInstance();
    static bool IsStarted();
    static void LogEvent(std::string_view name, const AnalyticsParams& params);

    // ---- simulation ----------------------------------------------------------------------------
    static void SetSimulatedDependencyStatus(DependencyStatus status);
    static void Reset();  // unstarted again, dependency status Available
};

}  // namespace engine::sdk
