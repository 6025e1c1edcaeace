/*
 * Gives an event value's type name and its text form. Both functions choose by the alternative the
 * variant holds.
 */
#include "engine/sdk/AnalyticsParams.h"

#include <charconv>
#include <type_traits>

#include "engine/core/Compat.h"

namespace engine::sdk {

// The case numbers are positions in the AnalyticsValue variant. Reordering its alternatives still
// compiles but writes wrong type names.
std::string_view TypeName(const AnalyticsValue& value) {
    switch (value.index()) {
        case 0:
            return "int";
        case 1:
            return "double";
        case 2:
            return "float";
        case 3:
            return "string";
        case 4:
            return "bool";
    }
    return "?";
}

std::string ToText(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "true" : "false";
            } else {
                char text[40];
                // Without a precision, to_chars gives the shortest text that reads back to the
                // same value, so 0.5 becomes "0.5". It adds no terminator, hence the string built
                // from the range.
                auto [end, ec] = std::to_chars(text, text + sizeof text, v);
                return ec == std::errc() ? std::string(text, end) : std::string("?");
            }
        },
        value);
}

}  // namespace engine::sdk
