// Stable ids for animator parameter and state names: FNV-1a, 32 bits, over the UTF-8 bytes of
// the name, reinterpreted as a signed int so ids fit the `int` fields game code keeps them in.
// The hash is fixed forever: ids may be stored in data, and a change would silently break it.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

constexpr int AnimStringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;  // FNV offset basis
    for (char c : name) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;  // FNV prime
    }
    return static_cast<int>(h);
}

}  // namespace engine
