/*
 * Simulates an SDK that has to be started before it accepts events. The expected order is a
 * dependency check, then DefaultInstance once the status is Available, then LogEvent; the code
 * enforces the start but not the check. The started flag and the simulated status live in one
 * process-wide state that these static methods share.
 */
#include "engine/sdk/RevenueAnalytics.h"

#include "engine/core/Log.h"
#include "engine/sdk/AnalyticsEventFile.h"
#include "engine/sdk/SdkCallbackQueue.h"

namespace engine::sdk {
namespace {

struct RevenueState {
    bool started = false;
    DependencyStatus simulatedStatus = DependencyStatus::Available;
};

RevenueState& State() {
    static RevenueState state;
    return state;
}

}  // namespace

std::string_view ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailableOutdated:
            return "UnavailableOutdated";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Covers a number that matches no enumerator.
    return "Invalid";
}

// An empty callback returns at once and schedules nothing. Otherwise the callback is moved into
// the queued task, so it runs from a later Pump and not inside this call.
void RevenueAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    if (!done) return;
    // The outcome is fixed when the check starts, as a real check inspects the installation then.
    const DependencyStatus status = State().simulatedStatus;
    SdkCallbackQueue::Shared().Schedule(
        0, [done = std::move(done), status] { done(status); }, "RevenueAnalytics.CheckAndFixDependencies");
}

// The instance outlives Reset: the next call afterwards returns the same object, but sets the flag
// and logs the start again.
RevenueAnalyticsApp& RevenueAnalytics::DefaultInstance() {
    static RevenueAnalyticsApp app;
    if (!State().started) {
        State().started = true;
        Log::Info("RevenueAnalytics: started (" + app.name() + ")");
    }
    return app;
}

bool RevenueAnalytics::IsStarted() {
    return State().started;
}

void RevenueAnalytics::LogEvent(std::string_view name, const AnalyticsParams& params) {
    // Returning here keeps a dropped event out of both the log's event lines and the file.
    if (!State().started) {
        Log::Warning("RevenueAnalytics: event " + std::string(name) +
                     " dropped: the SDK has not been started");
        return;
    }
    std::string text = "RevenueAnalytics: " + std::string(name) + " {";
    for (size_t i = 0; i < params.size(); ++i) {
        if (i > 0) text += ", ";
        text += params[i].key + ": " + ToText(params[i].value);
    }
    Log::Info(text + "}");
    // The marker tells these lines from the analytics reporter's, which share the file and carry
    // no "sdk" key.
    AnalyticsEventFile::Append("revenue", name, params);
}

void RevenueAnalytics::SetSimulatedDependencyStatus(DependencyStatus status) {
    State().simulatedStatus = status;
}

// Checks already queued still deliver the status they captured, since this changes just the shared
// state.
void RevenueAnalytics::Reset() {
    State().started = false;
    State().simulatedStatus = DependencyStatus::Available;
}

}  // namespace engine::sdk
