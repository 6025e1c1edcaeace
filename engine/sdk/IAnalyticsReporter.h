// The analytics reporter as the game sees it: named events with typed parameters. Systems hold an
// IAnalyticsReporter* field and receive the process-wide reporter through injection (the ECS gives
// an interface-typed field the first registered object that implements it).
#pragma once

#include <string_view>

#include "engine/sdk/AnalyticsParams.h"

namespace engine::sdk {

class IAnalyticsReporter {
public:
    virtual ~IAnalyticsReporter() = default;
    virtual void ReportEvent(std::string_view name, const AnalyticsParams& params) = 0;
};

}  // namespace engine::sdk
