#pragma once

namespace engine::ecs {

// True when misuse is reported on stderr (builds without NDEBUG; the project's Release builds keep
// assertions, so this is the usual case). Misused calls are skipped either way.
#ifndef NDEBUG
inline constexpr bool kDebugChecks = true;
#else
inline constexpr bool kDebugChecks = false;
#endif

}  // namespace engine::ecs
