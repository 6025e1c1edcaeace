/*
 * Sends an event to the log and then to the events file, and decides which reporter game code
 * gets: the override when one is set, otherwise the shared instance.
 */
#include "engine/sdk/JsonLinesAnalyticsReporter.h"

#include "engine/core/Log.h"
#include "engine/sdk/AnalyticsEventFile.h"

namespace engine::sdk {
namespace {

// Returning a reference to the pointer lets one function serve both reading and replacing it.
IAnalyticsReporter*& Override() {
    static IAnalyticsReporter* reporter = nullptr;
    return reporter;
}

}  // namespace

JsonLinesAnalyticsReporter& JsonLinesAnalyticsReporter::Shared() {
    static JsonLinesAnalyticsReporter reporter;
    return reporter;
}

std::string JsonLinesAnalyticsReporter::LogText(std::string_view name, const AnalyticsParams& params) {
    std::string text = "AnalyticsReporter: " + std::string(name) + " {";
    for (size_t i = 0; i < params.size(); ++i) {
        if (i > 0) text += ", ";
        text += params[i].key + ": " + ToText(params[i].value);
    }
    return text + "}";
}

void JsonLinesAnalyticsReporter::ReportEvent(std::string_view name, const AnalyticsParams& params) {
    Log::Info(LogText(name, params));
    // The empty SDK name leaves the "sdk" key out of the line.
    AnalyticsEventFile::Append({}, name, params);
}

IAnalyticsReporter& AnalyticsReporter() {
    return Override() ? *Override() : JsonLinesAnalyticsReporter::Shared();
}

// The pointer is stored without taking ownership, so the reporter must outlive its use here.
// References obtained earlier from AnalyticsReporter still lead to the previous one.
void SetAnalyticsReporter(IAnalyticsReporter* reporter) {
    Override() = reporter;
}

}  // namespace engine::sdk
