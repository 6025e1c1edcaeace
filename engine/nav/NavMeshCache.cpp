/*
 * Keeps baked Detour tiles under a hash of what went into the bake, so an unchanged level need not
 * be baked again. Key computes that hash, Find looks in a process-wide map and then in a file
 * named after the key, and Store fills both. A file is accepted only when its header, its checksum
 * and the structural test in CheckTile all agree; otherwise it counts as a miss. Failed writes are
 * silent, since they cost only another bake.
 */
#include "engine/nav/NavMeshCache.h"

#include <DetourNavMesh.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "engine/core/Fnv1a.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSettings.h"

namespace engine::nav {

namespace {

constexpr char kMagic[8] = {'G', 'S', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kMaxData = 64u << 20;  // no level comes near this; a bigger size is a bad file
// Once the map holds this many entries nothing is evicted; further tiles are served from disk
// only.
constexpr size_t kMaxMemoryEntries = 64;

uint64_t Checksum(const unsigned char* data, size_t size) {
    Fnv1a h;
    h.Bytes(data, size);
    return h.value;
}

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other files.
std::unordered_map<uint64_t, NavMeshCache::Entry>& Memory() {
    static std::unordered_map<uint64_t, NavMeshCache::Entry> entries;
    return entries;
}

// The name is the key as 16 hex digits plus the extension, so key 255 gives
// 00000000000000ff.navmesh: 24 characters, which fit the buffer with the terminator. An empty path
// means there is no cache directory, and callers then skip the disk.
std::filesystem::path FileOf(uint64_t key) {
    const std::filesystem::path root = Paths::CacheRoot();
    if (root.empty()) return {};
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
    return root / "navmesh" / name;
}

// Written and read as raw bytes. The fields are ordered so that no padding arises: 8 + 4 + 4 + 8 +
// 8 + 4 + 4 = 40 bytes. Changing the layout makes existing files unreadable, so it needs a new
// kBakeVersion.
struct Header {
    char magic[8];
    uint32_t version;
    uint32_t size;
    uint64_t key;
    uint64_t checksum;
    int32_t polygons;
    int32_t reserved;
};

// Reads a T at `at` of the data (unaligned-safe).
template <class T>
T At(const unsigned char* data, uint64_t at) {
    T value;
    std::memcpy(&value, data + at, sizeof value);
    return value;
}

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
constexpr uint64_t Align4(uint64_t n) {
    return (n + 3) & ~uint64_t{3};
}

}  // namespace

// Tests run from the outside in: header, counts, total size, then the contents of each array. Each
// step relies on the earlier ones, because the later reads have no bounds checks of their own. On
// failure `why` holds the reason; on success it is left untouched.
bool NavMeshCache::CheckTile(const unsigned char* data, size_t size, int polygons, std::string& why) {
    auto fail = [&](std::string text) {
        why = std::move(text);
        return false;
    };
    if (data == nullptr || size < sizeof(dtMeshHeader)) return fail("shorter than a tile header");
    const auto h = At<dtMeshHeader>(data, 0);
    if (h.magic != DT_NAVMESH_MAGIC) return fail("not a Detour tile (magic)");
    if (h.version != DT_NAVMESH_VERSION) return fail("a Detour tile of another version");
    // Has to come before the casts to uint64_t below, which would turn a negative count into a
    // huge one.
    for (int count : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                      h.detailTriCount, h.bvNodeCount, h.offMeshConCount, h.offMeshBase})
        if (count < 0) return fail("a negative count in the header");
    if (h.polyCount == 0 || h.vertCount == 0) return fail("no polygons");
    if (h.polyCount != polygons) return fail("the polygon count differs from the cache entry's");
    if (h.maxLinkCount == 0) return fail("no room for links");  // Detour writes links[maxLinkCount - 1]
    // Also keeps groundPolys below from going negative, since offMeshBase is already known to be
    // at least 0.
    if (uint64_t(h.offMeshBase) + uint64_t(h.offMeshConCount) > uint64_t(h.polyCount))
        return fail("off-mesh connections outside the polygons");
    for (float f : {h.bmin[0], h.bmin[1], h.bmin[2], h.bmax[0], h.bmax[1], h.bmax[2], h.bvQuantFactor})
        if (!std::isfinite(f)) return fail("bounds that are not finite");
    if (h.bvNodeCount > 0 && !(h.bvQuantFactor > 0)) return fail("a bounding-volume tree without a scale");

    // The layout Detour's addTile computes from the header; it must cover the data exactly.
    const uint64_t headerSize = Align4(sizeof(dtMeshHeader));
    // Each offset is the previous one plus that array's padded size. Ten vertices, for instance,
    // take 10 * 12 = 120 bytes, so polys starts 120 bytes after verts. The sums are 64-bit, so
    // counts near the int limit cannot wrap round to a size that happens to match.
    const uint64_t verts = headerSize;
    const uint64_t polys = verts + Align4(sizeof(float) * 3 * uint64_t(h.vertCount));
    const uint64_t links = polys + Align4(sizeof(dtPoly) * uint64_t(h.polyCount));
    const uint64_t details = links + Align4(sizeof(dtLink) * uint64_t(h.maxLinkCount));
    const uint64_t detailVerts = details + Align4(sizeof(dtPolyDetail) * uint64_t(h.detailMeshCount));
    const uint64_t detailTris = detailVerts + Align4(sizeof(float) * 3 * uint64_t(h.detailVertCount));
    const uint64_t bvTree = detailTris + Align4(4 * uint64_t(h.detailTriCount));
    const uint64_t offMesh = bvTree + Align4(sizeof(dtBVNode) * uint64_t(h.bvNodeCount));
    const uint64_t end = offMesh + Align4(sizeof(dtOffMeshConnection) * uint64_t(h.offMeshConCount));
    // From here on, an index below its header count is certain to lie inside the data.
    if (end != size)
        return fail("the header's counts need " + std::to_string(end) + " bytes, the data holds " +
                    std::to_string(size));

    for (uint64_t i = 0; i < uint64_t(h.vertCount) * 3; ++i)
        if (!std::isfinite(At<float>(data, verts + 4 * i))) return fail("a vertex that is not finite");
    const int groundPolys = h.polyCount - h.offMeshConCount;
    if (h.detailMeshCount < groundPolys) return fail("fewer detail meshes than polygons");
    for (int p = 0; p < h.polyCount; ++p) {
        const auto poly = At<dtPoly>(data, polys + sizeof(dtPoly) * uint64_t(p));
        const std::string which = "polygon " + std::to_string(p);
        const bool offMeshPoly = poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
        if (poly.getType() != DT_POLYTYPE_GROUND && !offMeshPoly) return fail(which + " has an unknown type");
        // The upper limit matters for the loop below: verts and neis are fixed arrays of
        // DT_VERTS_PER_POLYGON entries.
        if (offMeshPoly ? poly.vertCount != 2 : (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON))
            return fail(which + " has " + std::to_string(poly.vertCount) + " vertices");
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= h.vertCount) return fail(which + " names a vertex out of range");
            const unsigned short n = poly.neis[j];
            // With this flag set the value describes a tile border edge, not a neighbouring
            // polygon; its low byte is the side.
            if (n & DT_EXT_LINK) {
                if ((n & 0xff) > 7 && (n & 0xff) != 0xff) return fail(which + " has a bad portal side");
            } else if (n != 0 && n > h.polyCount) {
                return fail(which + " names a neighbour out of range");
            }
        }
        if (offMeshPoly || p >= h.detailMeshCount) continue;
        const auto detail = At<dtPolyDetail>(data, details + sizeof(dtPolyDetail) * uint64_t(p));
        // Widened before adding, because a base near the 32-bit limit plus a count could wrap to a
        // small number and pass.
        if (uint64_t(detail.vertBase) + detail.vertCount > uint64_t(h.detailVertCount) ||
            uint64_t(detail.triBase) + detail.triCount > uint64_t(h.detailTriCount))
            return fail(which + "'s detail mesh is out of range");
        // A detail triangle is four bytes: three vertex numbers, then flags, which are not
        // checked. Numbers count the polygon's own vertices first and its detail vertices after
        // them: with 4 and 2 of these, 0 to 3 and 4 to 5 are valid and 6 fails.
        for (int t = 0; t < detail.triCount; ++t)
            for (int k = 0; k < 3; ++k)
                if (data[detailTris + 4 * (uint64_t(detail.triBase) + t) + k] >=
                    poly.vertCount + detail.vertCount)
                    return fail(which + "'s detail triangles name a vertex out of range");
    }
    for (uint64_t i = 0; i < uint64_t(h.detailVertCount) * 3; ++i)
        if (!std::isfinite(At<float>(data, detailVerts + 4 * i)))
            return fail("a detail vertex that is not finite");
    // The tree is walked by skipping escape sequences forward: a leaf names a polygon, an escape
    // jumps at least one node and never past the end.
    for (int n = 0; n < h.bvNodeCount; ++n) {
        const auto node = At<dtBVNode>(data, bvTree + sizeof(dtBVNode) * uint64_t(n));
        // Example with 7 nodes: at node 3 an escape of -4 leads to 7, the end, and is accepted; -5
        // leads to 8 and fails. INT32_MIN is ruled out first because negating it overflows.
        if (node.i >= 0 ? node.i >= h.polyCount
                        : (node.i == INT32_MIN || n + int64_t(-node.i) > h.bvNodeCount))
            return fail("the bounding-volume tree has a node out of range");
    }
    for (int c = 0; c < h.offMeshConCount; ++c) {
        const auto con = At<dtOffMeshConnection>(data, offMesh + sizeof(dtOffMeshConnection) * uint64_t(c));
        if (con.poly >= h.offMeshConCount) return fail("an off-mesh connection names a polygon out of range");
    }
    return true;
}

namespace {

// Fills `out` only after every check has passed, so a failed read leaves the caller's entry as it
// was.
bool ReadFile(const std::filesystem::path& path, uint64_t key, NavMeshCache::Entry* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
    // The size is limited before the buffer is allocated, so a damaged header cannot ask for
    // gigabytes. Comparing the key catches a file that carries another entry's name.
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != NavMeshCache::kBakeVersion ||
        h.key != key || h.size == 0 || h.size > kMaxData || h.polygons < 0)
        return false;
    std::vector<unsigned char> data(h.size);
    if (!in.read(reinterpret_cast<char*>(data.data()), std::streamsize(h.size))) return false;
    // Bytes left over after the data mean the file does not match its header.
    if (in.peek() != std::char_traits<char>::eof()) return false;
    if (Checksum(data.data(), data.size()) != h.checksum) return false;
    // The checksum only finds accidents: the tile itself is checked before Detour reads it.
    if (std::string why; !NavMeshCache::CheckTile(data.data(), data.size(), h.polygons, why)) {
        Log::Warning("NavMeshCache: " + path.string() + " is not a usable tile (" + why + "); baking again");
        return false;
    }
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
    // The process id keeps two processes that store the same key from writing to one temporary
    // file. Staying in the same directory keeps the rename within one file system.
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
        // Flushing brings out errors still hidden by buffering, such as a full disk, and the
        // stream also remembers earlier failed writes. Without this a truncated file could be
        // renamed into place.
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

// Each array is preceded by its length, so elements cannot shift from one array to the next and
// give the same byte sequence. Values are hashed by their bits, so even a tiny change in a vertex
// gives a new key.
uint64_t NavMeshCache::Key(const NavMeshInput& in, const NavMeshSettings& s) {
    Fnv1a h;
    // Including the versions means a changed bake or Detour format looks for other keys and leaves
    // old files unused.
    h.Pod(kBakeVersion);
    h.Pod(uint32_t(DT_NAVMESH_VERSION));
    h.Pod(uint64_t(in.vertices.size()));
    if (!in.vertices.empty()) h.Bytes(in.vertices.data(), in.vertices.size() * sizeof(in.vertices[0]));
    h.Pod(uint64_t(in.indices.size()));
    if (!in.indices.empty()) h.Bytes(in.indices.data(), in.indices.size() * sizeof(int));
    h.Pod(uint64_t(in.walkable.size()));
    if (!in.walkable.empty()) h.Bytes(in.walkable.data(), in.walkable.size());
    // A setting that affects the bake must be hashed here; otherwise changing it would still find
    // the old tile.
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
    // An unusable file is reported as a miss, and the caller is expected to bake.
    if (file.empty() || !ReadFile(file, key, out)) return false;
    // Later lookups of this key then skip the file and its checks. With the map full, the tile is
    // still returned but read from disk each time.
    if (memory.size() < kMaxMemoryEntries) memory.emplace(key, *out);
    return true;
}

void NavMeshCache::Store(uint64_t key, const unsigned char* data, int size, int polygons) {
    // The same size limit as in ReadFile, so no file is written that would be refused later.
    if (data == nullptr || size <= 0 || uint32_t(size) > kMaxData) return;
    Entry e;
    // The bytes are copied, so the caller keeps ownership of `data`.
    e.data.assign(data, data + size);
    e.polygons = polygons;
    // The file is written first because the entry is moved into the map below. Without a cache
    // directory the tile lives in memory only.
    if (const std::filesystem::path file = FileOf(key); !file.empty()) WriteFile(file, key, e);
    auto& memory = Memory();
    if (memory.size() < kMaxMemoryEntries) memory.emplace(key, std::move(e));
}

void NavMeshCache::ClearMemory() {
    // Files stay on disk, so the next Find for a key goes through ReadFile again.
    Memory().clear();
}

}  // namespace engine::nav
