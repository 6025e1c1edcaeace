#pragma once
// Misuse reports (dead or out-of-range entities, calls in the wrong order). With debug checks on
// (no NDEBUG; the project's Release builds keep them) the message goes to stderr and the call is
// skipped; with NDEBUG the call is skipped silently. Either way memory is never touched.

#include <string>

#include "engine/ecs/DebugChecks.h"

namespace engine::ecs::detail {

// Writes "ecs: <message>" to stderr when debug checks are on.
void ReportMisuse(const std::string& message);

}  // namespace engine::ecs::detail
