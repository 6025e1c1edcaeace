// Baked navmesh data, kept by a hash of everything the bake reads (the input triangles, the
// settings and the bake's own version), in memory for the process and as files under
// Paths::CacheRoot()/navmesh so that the next run of the same level skips the bake. A cache file
// that does not read back whole and under its own key is ignored and baked again.
#pragma once

#include <cstdint>
#include <vector>

namespace engine::nav {

struct NavMeshInput;
struct NavMeshSettings;

class NavMeshCache {
public:
    struct Entry {
        std::vector<unsigned char> data;  // a Detour tile as dtCreateNavMeshData made it
        int polygons = 0;
    };

    // Bump when the bake makes different data from the same input and settings.
    static constexpr uint32_t kBakeVersion = 1;

    static uint64_t Key(const NavMeshInput& input, const NavMeshSettings& settings);
    static bool Find(uint64_t key, Entry* out);
    static void Store(uint64_t key, const unsigned char* data, int size, int polygons);
    // Forgets the in-memory entries (files stay); for tests.
    static void ClearMemory();
};

}  // namespace engine::nav
