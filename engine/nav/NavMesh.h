// engine/nav: walkable surfaces and the agents that walk them, on Recast (baking), Detour
// (queries) and DetourCrowd (steering).
//
// - NavMesh (this file): baked from a triangle soup in which each triangle is either walkable
//   surface or obstacle. Walkable triangles flatter than agentMaxSlope become floor; obstacle
//   triangles are rasterised as solid with no walkable area, so they carve the floor under and
//   around them (kept agentRadius away). Queries: SamplePosition (nearest point within a distance
//   over all areas) and CalculatePath (corner points of the shortest path).
// - Crowd (Crowd.h): moves many agents on one navmesh with local avoidance.
// - NavMeshAgent and NavModule (NavMeshAgent.h, NavModule.h): the scene component and the engine
//   module that bakes a scene's static colliders when it loads and moves agents every frame after
//   Update.
// - Navigation (Navigation.h): the queries game code asks of the loaded scene's navmesh.
//
// Decisions: one tile covers the whole level (arenas are small); positions are metres in world
// space; every bake failure is a message, never an exception.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavMeshSettings.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace engine::nav {

struct NavMeshInput {
    std::vector<Vector3> vertices;
    std::vector<int> indices;       // three per triangle, counter-clockwise seen from above
    std::vector<uint8_t> walkable;  // one per triangle: 1 walkable surface, 0 obstacle

    void AddBox(const Matrix4& transform, const Vector3& center, const Vector3& size, bool walkableSurface);
    int triangleCount() const { return int(indices.size() / 3); }
};

struct NavMeshHit {
    Vector3 position{0.0f};  // the point on the navmesh
    float distance = 0.0f;   // from the query point, metres
};

enum class PathStatus { Complete, Partial, Invalid };

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Null with a message when the input is malformed or holds no walkable surface.
    static std::unique_ptr<NavMesh> Bake(const NavMeshInput& input, const NavMeshSettings& settings,
                                         std::string* error);

    // The navmesh point nearest to `point` if it lies within maxDistance (metres).
    bool SamplePosition(const Vector3& point, float maxDistance, NavMeshHit* hit) const;
    // Corners of the path from the navmesh points nearest `from` and `to` (within 2 m); Partial
    // when `to` cannot be reached and the path ends as close as it gets.
    PathStatus CalculatePath(const Vector3& from, const Vector3& to, std::vector<Vector3>* corners) const;

    int polygonCount() const { return _polygons; }
    const NavMeshSettings& settings() const { return _settings; }
    dtNavMesh* detourMesh() const { return _mesh; }
    dtNavMeshQuery* detourQuery() const { return _query; }

private:
    NavMesh() = default;
    // Takes `data` (dtAlloc'd) in every case.
    static std::unique_ptr<NavMesh> FromTile(unsigned char* data, int dataSize, int polygons,
                                             const NavMeshSettings& settings, std::string* error);
    dtNavMesh* _mesh = nullptr;
    dtNavMeshQuery* _query = nullptr;
    int _polygons = 0;
    NavMeshSettings _settings;
};

}  // namespace engine::nav
