// Parameters of an analytics event: an ordered list of (key, typed value). The order is the order
// the game built them in and is kept all the way to the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::sdk {

using AnalyticsValue = std::variant<int32_t, double, float, std::string, bool>;

struct AnalyticsParam {
    std::string key;
    AnalyticsValue value;
    friend bool operator==(const AnalyticsParam&, const AnalyticsParam&) = default;
};

using AnalyticsParams = std::vector<AnalyticsParam>;

// "int", "double", "float", "string" or "bool": the type names written to the events file.
std::string_view TypeName(const AnalyticsValue& value);
// The value as text, for log lines ("3", "0.5", "win", "true").
std::string ToText(const AnalyticsValue& value);

}  // namespace engine::sdk
