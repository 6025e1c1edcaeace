// An analytics reporter that keeps every event in memory, for tests to read back by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/sdk/JsonLinesAnalyticsReporter.h"

namespace gstest {

struct RecordedEvent {
    std::string name;
    engine::sdk::AnalyticsParams params;
};

class RecordingReporter final : public engine::sdk::IAnalyticsReporter {
public:
    void ReportEvent(std::string_view name, const engine::sdk::AnalyticsParams& params) override {
        events.push_back({std::string(name), params});
    }
    std::vector<RecordedEvent> Named(std::string_view name) const {
        std::vector<RecordedEvent> out;
        for (const auto& e : events)
            if (e.name == name) out.push_back(e);
        return out;
    }
    std::vector<RecordedEvent> events;
};

}  // namespace gstest
