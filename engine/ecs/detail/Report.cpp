/*
 * Reports misuse without aborting, so callers must skip the rejected work themselves.
 */
#include "engine/ecs/detail/Report.h"

#include <cstdio>

namespace engine::ecs::detail {

void ReportMisuse([[maybe_unused]] const std::string& message) {
    if constexpr (kDebugChecks) {
        std::fprintf(stderr, "ecs: %s\n", message.c_str());
        // Gets the message out at once even if stderr has been made buffered.
        std::fflush(stderr);
    }
}

}  // namespace engine::ecs::detail
