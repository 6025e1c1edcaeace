// The local sink of every simulated analytics SDK: one JSON object per line, appended to
// <data dir>/analytics/events.jsonl (engine::Paths), so a run's events can be read back by tests,
// tools and people.
//
// Line format (keys in this order; "sdk" only for SDKs other than the analytics reporter):
//   {"sdk":"revenue","name":"level_start","params":{"level_number":{"type":"int","value":0}},"time":1.25}
// "time" is the run's real time in seconds (engine::Time::RealtimeSinceStartup). A float value is
// written with the digits a float needs (0.1f as 0.1), not those of its double widening. A
// non-finite number is written as null (JSON has no NaN). A repeated key keeps its first position
// and its last value, with a warning.
//
// The file is opened for each line and closed again: events are rare, and this way a changed data
// directory (tests, --data-dir) is followed and nothing is lost when the process ends abruptly.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/sdk/AnalyticsParams.h"

namespace engine::sdk {

class AnalyticsEventFile {
public:
    static std::filesystem::path Path();  // <data dir>/analytics/events.jsonl
    // The JSON line for one event, without the line break. `sdk` empty: no "sdk" key.
    static std::string FormatLine(std::string_view sdk, std::string_view name, const AnalyticsParams& params,
                                  double time);
    // Appends the line; false (and an error naming the file) when it cannot be written.
    static bool Append(std::string_view sdk, std::string_view name, const AnalyticsParams& params);
};

}  // namespace engine::sdk
