// Navigation: the queries game code asks of the navmesh of the loaded scene (the one NavModule
// baked last). Without a navmesh every query finds nothing. Queries cover all areas.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavMesh.h"

namespace engine {

class Navigation {
public:
    // The navmesh point nearest `point` when one lies within maxDistance (metres). A negative or
    // non-finite input finds nothing.
    static bool SamplePosition(const Vector3& point, float maxDistance, nav::NavMeshHit* hit = nullptr);
    // Corners of the shortest path (NavMesh::CalculatePath); Invalid without a navmesh.
    static nav::PathStatus CalculatePath(const Vector3& from, const Vector3& to,
                                         std::vector<Vector3>* corners);
    // The current navmesh, or null.
    static const nav::NavMesh* current();
};

}  // namespace engine
