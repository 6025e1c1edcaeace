/*
 * Keeps baked tiles in a process-wide map and in one file per key, both addressed by a hash of the
 * bake's input. Find tries the map, then the file, and copies a file hit into the map; Store
 * writes the file and then the map. Disk trouble is never reported: a failed read counts as a miss
 * and a failed write leaves no entry on disk, so the caller just bakes again.
 */
#include "engine/nav/NavMeshCache.h"

#include <DetourNavMesh.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "engine/core/Fnv1a.h"
#include "engine/core/Paths.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSettings.h"

namespace engine::nav {

namespace {

constexpr char kMagic[8] = {'G', 'S', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kMaxData = 64u << 20;  // no level comes near this; a bigger size is a bad file
// Nothing is evicted: once the map holds 64 tiles, further ones are served from disk only.
constexpr size_t kMaxMemoryEntries = 64;

uint64_t Checksum(const unsigned char* data, size_t size) {
    Fnv1a h;
    h.Bytes(data, size);
    return h.value;
}

// The map is created on first use and has no lock, so calls into the cache must come one at a
// time.
std::unordered_map<uint64_t, NavMeshCache::Entry>& Memory() {
    static std::unordered_map<uint64_t, NavMeshCache::Entry> entries;
    return entries;
}

std::filesystem::path FileOf(uint64_t key) {
    const std::filesystem::path root = Paths::CacheRoot();
    // An empty path means there is no cache directory; Find and Store then work from memory alone.
    if (root.empty()) return {};
    char name[32];
    // Sixteen hex digits with leading zeros: key 0x2a gives 000000000000002a.navmesh.
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
    return root / "navmesh" / name;
}

// Written and read as raw bytes, 40 in all, so a change of layout needs a new kBakeVersion. The
// reserved field fills what would otherwise be padding.
struct Header {
    char magic[8];
    uint32_t version;
    uint32_t size;
    uint64_t key;
    uint64_t checksum;
    int32_t polygons;
    int32_t reserved;
};

bool ReadFile(const std::filesystem::path& path, uint64_t key, NavMeshCache::Entry* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
    // The size is checked before it is used to allocate, and out stays untouched until every check
    // has passed.
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != NavMeshCache::kBakeVersion ||
        h.key != key || h.size == 0 || h.size > kMaxData || h.polygons < 0)
        return false;
    std::vector<unsigned char> data(h.size);
    if (!in.read(reinterpret_cast<char*>(data.data()), std::streamsize(h.size))) return false;
    // Extra bytes spoil the file too: with a size of 1000 it must be exactly 1040 bytes long.
    if (in.peek() != std::char_traits<char>::eof()) return false;
    if (Checksum(data.data(), data.size()) != h.checksum) return false;
    out->data = std::move(data);
    out->polygons = h.polygons;
    return true;
}

// Written next to its final name and renamed over it, so a reader never sees half a file.
void WriteFile(const std::filesystem::path& path, uint64_t key, const NavMeshCache::Entry& e) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return;
    std::filesystem::path tmp = path;
    // The process id keeps two processes that bake the same level from writing to one temporary
    // file.
    tmp += ".tmp" + std::to_string(::getpid());
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = NavMeshCache::kBakeVersion;
    h.size = uint32_t(e.data.size());
    h.key = key;
    h.checksum = Checksum(e.data.data(), e.data.size());
    h.polygons = e.polygons;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(e.data.data()), std::streamsize(e.data.size()));
        // Flushing brings out late write errors, such as a full disk, before the rename can
        // publish the file.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(tmp, ec);
            return;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) std::filesystem::remove(tmp, ec);
}

}  // namespace

uint64_t NavMeshCache::Key(const NavMeshInput& in, const NavMeshSettings& s) {
    Fnv1a h;
    h.Pod(kBakeVersion);
    h.Pod(uint32_t(DT_NAVMESH_VERSION));
    // Each array is preceded by its length, so values cannot move from one array to the next and
    // hash the same. A setting that Bake starts to read must be added below, or changing it would
    // return an old tile.
    h.Pod(uint64_t(in.vertices.size()));
    if (!in.vertices.empty()) h.Bytes(in.vertices.data(), in.vertices.size() * sizeof(in.vertices[0]));
    h.Pod(uint64_t(in.indices.size()));
    if (!in.indices.empty()) h.Bytes(in.indices.data(), in.indices.size() * sizeof(int));
    h.Pod(uint64_t(in.walkable.size()));
    if (!in.walkable.empty()) h.Bytes(in.walkable.data(), in.walkable.size());
    for (float f : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
                    s.regionMinSize, s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError})
        h.Pod(f);
    h.Pod(s.walkableLayers);
    return h.value;
}

bool NavMeshCache::Find(uint64_t key, Entry* out) {
    auto& memory = Memory();
    if (auto it = memory.find(key); it != memory.end()) {
        *out = it->second;
        return true;
    }
    const std::filesystem::path file = FileOf(key);
    if (file.empty() || !ReadFile(file, key, out)) return false;
    if (memory.size() < kMaxMemoryEntries) memory.emplace(key, *out);
    return true;
}

void NavMeshCache::Store(uint64_t key, const unsigned char* data, int size, int polygons) {
    if (data == nullptr || size <= 0 || uint32_t(size) > kMaxData) return;
    Entry e;
    e.data.assign(data, data + size);
    e.polygons = polygons;
    if (const std::filesystem::path file = FileOf(key); !file.empty()) WriteFile(file, key, e);
    auto& memory = Memory();
    // The move empties e, so this comes after WriteFile. An entry already held under the key is
    // kept.
    if (memory.size() < kMaxMemoryEntries) memory.emplace(key, std::move(e));
}

void NavMeshCache::ClearMemory() { Memory().clear(); }

}  // namespace engine::nav
