// The analytics reporter: records every event as one line of the analytics events file
// (AnalyticsEventFile) and one info line in the log. Shared() is the process-wide instance that
// the game injects into its systems and that AnalyticsReporter() returns unless a test has put
// another reporter in its place.
#pragma once

#include <string_view>

#include "engine/sdk/IAnalyticsReporter.h"

namespace engine::sdk {

class JsonLinesAnalyticsReporter final : public IAnalyticsReporter {
public:
    static JsonLinesAnalyticsReporter& Shared();
    void ReportEvent(std::string_view name, const AnalyticsParams& params) override;
    // The log line for an event: "AnalyticsReporter: name {key: value, ...}".
    static std::string LogText(std::string_view name, const AnalyticsParams& params);
};

// The reporter game code reports to when it is not given one by injection.
IAnalyticsReporter& AnalyticsReporter();
// Replaces it (tests that record events); null restores the shared JSON-lines reporter.
void SetAnalyticsReporter(IAnalyticsReporter* reporter);

}  // namespace engine::sdk
