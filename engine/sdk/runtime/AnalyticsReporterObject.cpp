/*
 * Logs the start on Awake and looks the reporter up on each call, so no reference is cached here.
 */
#include "engine/sdk/runtime/AnalyticsReporterObject.h"

#include "engine/core/Log.h"
#include "engine/sdk/JsonLinesAnalyticsReporter.h"

namespace engine::sdk {

void AnalyticsReporterObject::Awake() {
    Log::Info("AnalyticsReporter: started (app " + (appId.empty() ? std::string("not set") : appId) + ")");
}

IAnalyticsReporter& AnalyticsReporterObject::reporter() const {
    return AnalyticsReporter();
}

}  // namespace engine::sdk
