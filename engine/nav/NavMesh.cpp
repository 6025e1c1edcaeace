/*
 * Turns walkable and blocking triangles into a single-tile Detour navmesh and answers
 * nearest-point and path queries on it. Bake checks the input, then either reuses cached tile data
 * or runs the Recast steps from heightfield to polygons and stores the result. Both routes end in
 * FromTile, which takes over the tile buffer and sets up the mesh and its query object.
 * SamplePosition and CalculatePath share that query, and a path search writes to its node pool
 * even though the methods are const, so searches on one NavMesh must not overlap in time.
 */
#include "engine/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <cmath>
#include <cstring>

#include "engine/nav/NavMeshCache.h"

namespace engine::nav {

namespace {

// Set on walkable polygons in Bake. Detour's default filter skips a polygon whose flags are all
// zero, so without this bit no query would find it.
constexpr unsigned short kWalkFlag = 1;
// Bounds both the polygons of a path and the corners returned for it.
constexpr int kMaxPathPolys = 512;

// Owns the intermediate Recast results of one bake.
struct BakeState {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    // Runs on every return from Bake. The Recast free functions accept null, so a bake that stops
    // halfway releases just what it had allocated.
    ~BakeState() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

}  // namespace

void NavMeshInput::AddBox(const Matrix4& transform, const Vector3& center, const Vector3& size,
                          bool walkableSurface) {
    // Indices are relative to the vertices already present, so several boxes can share one input.
    const int base = int(vertices.size());
    const Vector3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: bit 0 is x, bit 1 is y, bit 2 is z. For example, i = 5
        // gives (+x, -y, +z).
        const Vector3 local =
            center + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        vertices.push_back(Vector3(transform * Vector4(local, 1.0f)));
    }
    // Faces wound counter-clockwise seen from outside (Recast takes the normal from the winding).
    static const int kFaces[12][3] = {{2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4}, {0, 4, 6}, {0, 6, 2},
                                      {1, 3, 7}, {1, 7, 5}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
    for (const auto& f : kFaces) {
        for (int k : f) indices.push_back(base + k);
        // All twelve triangles get the same flag; the slope test in Bake later drops the sides and
        // the underside of an upright box.
        walkable.push_back(walkableSurface ? 1 : 0);
    }
}

NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(_query);
    dtFreeNavMesh(_mesh);
}

std::unique_ptr<NavMesh> NavMesh::Bake(const NavMeshInput& in, const NavMeshSettings& s, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::unique_ptr<NavMesh>();
    };
    const int nverts = int(in.vertices.size());
    const int ntris = in.triangleCount();
    if (in.indices.size() % 3 != 0) return fail("triangle indices are not a multiple of 3");
    if (int(in.walkable.size()) != ntris) return fail("one walkable flag per triangle is needed");
    // Recast reads vertices through these indices without checking them, so a bad one has to be
    // caught here.
    for (int i : in.indices)
        if (i < 0 || i >= nverts) return fail("a triangle index is out of range");
    bool anyWalkable = false;
    for (uint8_t w : in.walkable) anyWalkable |= w != 0;
    if (ntris == 0 || !anyWalkable) return fail("no walkable geometry");

    // The same level bakes to the same tile: take it from the cache when it is there.
    const uint64_t key = NavMeshCache::Key(in, s);
    if (NavMeshCache::Entry cached; NavMeshCache::Find(key, &cached)) {
        // The copy must come from dtAlloc because the mesh releases it with dtFree. If the
        // allocation or FromTile fails, control falls through to a full bake.
        auto* data = static_cast<unsigned char*>(dtAlloc(int(cached.data.size()), DT_ALLOC_PERM));
        if (data != nullptr) {
            std::memcpy(data, cached.data.data(), cached.data.size());
            if (auto mesh = FromTile(data, int(cached.data.size()), cached.polygons, s, error)) return mesh;
        }
    }

    // Taking element 0 is valid: there is at least one triangle and its indices are in range, so a
    // vertex exists.
    const float* verts = &in.vertices[0].x;
    static_assert(sizeof(Vector3) == 3 * sizeof(float));
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Rounding goes against the agent: height and radius up, climb down. With cells 0.2 high, a
    // height of 1.9 needs 10 cells and a climb of 0.5 allows 2.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // Region sizes are side lengths in cells while Recast wants areas, so a size of 8 becomes 64
    // cells.
    cfg.minRegionArea = int(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = int(s.regionMergeSize * s.regionMergeSize);
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0) return fail("the geometry has no horizontal extent");
    // The product is taken in double because width times height could overflow an int before the
    // comparison.
    if (double(cfg.width) * cfg.height > 4.0e7) return fail("the geometry is too large for the cell size");

    rcContext ctx(false);
    BakeState b;
    std::vector<unsigned char> areas(size_t(ntris), RC_NULL_AREA);
    b.hf = rcAllocHeightfield();
    if (!b.hf || !rcCreateHeightfield(&ctx, *b.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("out of memory for the heightfield");
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, in.indices.data(), ntris,
                            areas.data());
    // Must precede rasterising, which stamps each triangle's area onto its spans. Blocking
    // triangles are still rasterised, so they stay solid but offer no ground.
    for (int t = 0; t < ntris; ++t)
        if (!in.walkable[size_t(t)]) areas[size_t(t)] = RC_NULL_AREA;  // obstacles carve
    if (!rcRasterizeTriangles(&ctx, verts, nverts, in.indices.data(), areas.data(), ntris, *b.hf,
                              cfg.walkableClimb))
        return fail("rasterising the geometry failed");
    // Runs before the ledge filter, whose verdicts it would otherwise override. It makes an
    // unwalkable span walkable again when its top is within climbing reach of walkable ground just
    // below.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *b.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *b.hf);

    b.chf = rcAllocCompactHeightfield();
    if (!b.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf, *b.chf))
        return fail("building the compact heightfield failed");
    // Shrinks the area by the agent's radius so that a path can treat the agent as a point.
    // Regions are built from what remains.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.chf))
        return fail("eroding the walkable area failed");
    if (!rcBuildDistanceField(&ctx, *b.chf)) return fail("building the distance field failed");
    if (!rcBuildRegions(&ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("building regions failed");
    b.cset = rcAllocContourSet();
    if (!b.cset || !rcBuildContours(&ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset))
        return fail("building contours failed");
    b.pmesh = rcAllocPolyMesh();
    if (!b.pmesh || !rcBuildPolyMesh(&ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh))
        return fail("building polygons failed");
    if (b.pmesh->npolys == 0)
        return fail("no walkable geometry (every surface is too steep, too small or carved away)");
    b.dmesh = rcAllocPolyMeshDetail();
    if (!b.dmesh || !rcBuildPolyMeshDetail(&ctx, *b.pmesh, *b.chf, cfg.detailSampleDist,
                                           cfg.detailSampleMaxError, *b.dmesh))
        return fail("building the detail mesh failed");

    for (int i = 0; i < b.pmesh->npolys; ++i)
        b.pmesh->flags[i] = b.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams p;
    std::memset(&p, 0, sizeof(p));
    p.verts = b.pmesh->verts;
    p.vertCount = b.pmesh->nverts;
    p.polys = b.pmesh->polys;
    p.polyAreas = b.pmesh->areas;
    p.polyFlags = b.pmesh->flags;
    p.polyCount = b.pmesh->npolys;
    p.nvp = b.pmesh->nvp;
    p.detailMeshes = b.dmesh->meshes;
    p.detailVerts = b.dmesh->verts;
    p.detailVertsCount = b.dmesh->nverts;
    p.detailTris = b.dmesh->tris;
    p.detailTriCount = b.dmesh->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    rcVcopy(p.bmin, b.pmesh->bmin);
    rcVcopy(p.bmax, b.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&p, &data, &dataSize))
        return fail("creating the Detour mesh failed (too many vertices?)");

    // Stored before FromTile, which takes over the buffer, lets Detour write links into it and
    // frees it on failure.
    NavMeshCache::Store(key, data, dataSize, b.pmesh->npolys);
    return FromTile(data, dataSize, b.pmesh->npolys, s, error);
}

std::unique_ptr<NavMesh> NavMesh::FromTile(unsigned char* data, int dataSize, int polygons,
                                           const NavMeshSettings& s, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::unique_ptr<NavMesh>();
    };
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    mesh->_settings = s;
    mesh->_polygons = polygons;
    mesh->_mesh = dtAllocNavMesh();
    // On success the mesh owns the data and frees it with itself; on failure it does not, hence
    // the dtFree. Either way the caller must not touch the buffer afterwards.
    if (!mesh->_mesh || dtStatusFailed(mesh->_mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return fail("initialising the Detour mesh failed");
    }
    mesh->_query = dtAllocNavMeshQuery();
    if (!mesh->_query || dtStatusFailed(mesh->_query->init(mesh->_mesh, 4096)))
        return fail("initialising the Detour query failed");
    return mesh;
}

bool NavMesh::SamplePosition(const Vector3& point, float maxDistance, NavMeshHit* hit) const {
    // The negated comparison also rejects a NaN distance.
    if (!(maxDistance >= 0) || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return false;
    dtQueryFilter filter;  // every area, every flag
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(_query->findNearestPoly(&point.x, extents, &filter, &ref, nearest)) || ref == 0)
        return false;
    const Vector3 p(nearest[0], nearest[1], nearest[2]);
    const float d = glm::length(p - point);
    // The search volume is a box, whose corners lie beyond maxDistance. With a distance of 2, a
    // point offset by 1.5 in both x and z is 2.12 away and is refused.
    if (d > maxDistance) return false;
    if (hit) {
        hit->position = p;
        hit->distance = d;
    }
    return true;
}

PathStatus NavMesh::CalculatePath(const Vector3& from, const Vector3& to,
                                  std::vector<Vector3>* corners) const {
    if (corners) corners->clear();
    dtQueryFilter filter;
    const float extents[3] = {2, 2, 2};
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    _query->findNearestPoly(&from.x, extents, &filter, &startRef, start);
    _query->findNearestPoly(&to.x, extents, &filter, &endRef, end);
    // A ref of 0 means no polygon was found in the search box, which reaches 2 units along each
    // axis. The corners are already cleared, so they stay empty.
    if (!startRef || !endRef) return PathStatus::Invalid;
    dtPolyRef path[kMaxPathPolys];
    int count = 0;
    const dtStatus st = _query->findPath(startRef, endRef, start, end, &filter, path, &count, kMaxPathPolys);
    if (dtStatusFailed(st) || count == 0) return PathStatus::Invalid;
    float endPoint[3] = {end[0], end[1], end[2]};
    // When the path stops short of the target's polygon, the end moves to the point of the last
    // polygon nearest the target, and the corners lead there.
    if (path[count - 1] != endRef) _query->closestPointOnPoly(path[count - 1], end, endPoint, nullptr);
    if (corners) {
        float straight[kMaxPathPolys * 3];
        int n = 0;
        _query->findStraightPath(start, endPoint, path, count, straight, nullptr, nullptr, &n, kMaxPathPolys);
        for (int i = 0; i < n; ++i)
            corners->emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    }
    // The condition covers both tests before the ?: applies. The second also catches a path cut
    // off at kMaxPathPolys.
    return (st & DT_PARTIAL_RESULT) || path[count - 1] != endRef ? PathStatus::Partial : PathStatus::Complete;
}

}  // namespace engine::nav
