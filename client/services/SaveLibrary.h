// The library name the save records are stored under. Readers compare only the simple name (the
// part before the first comma), so a later build may append a version without breaking old saves.
#pragma once

#include <string_view>

namespace Client {

inline constexpr std::string_view kSaveLibrary = "gatesling";

}  // namespace Client
