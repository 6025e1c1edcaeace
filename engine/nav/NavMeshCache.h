// Baked navmesh data, kept by a hash of everything the bake reads (the input triangles, the
// settings and the bake's own version), in memory for the process and as files under
// Paths::CacheRoot()/navmesh so that the next run of the same level skips the bake. A cache file
// that does not read back whole and under its own key, or whose tile is not sound (CheckTile), is
// ignored and baked again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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
    // Whether `data` is a tile Detour can take as it is: header magic and version, the counts
    // against the size (the layout Detour's own addTile computes), vertices, neighbours, detail
    // meshes, bounding-volume tree and off-mesh connections in range. A cache file is read by
    // Detour without any checks, so one that fails this (with `why`) is baked again; its checksum
    // only finds accidents, not a crafted file.
    static bool CheckTile(const unsigned char* data, size_t size, int polygons, std::string& why);
    // Forgets the in-memory entries (files stay); for tests.
    static void ClearMemory();
};

}  // namespace engine::nav
