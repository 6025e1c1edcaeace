/*
 * Answers navmesh queries by looking up the registered module's mesh afresh on each call, without
 * ever registering a module.
 */
#include "engine/nav/Navigation.h"

#include "engine/nav/NavModule.h"

namespace engine {

const nav::NavMesh* Navigation::current() {
    const nav::NavModule* m = nav::NavModule::Find();
    return m ? m->mesh() : nullptr;
}

bool Navigation::SamplePosition(const Vector3& point, float maxDistance, nav::NavMeshHit* hit) {
    const nav::NavMesh* mesh = current();
    return mesh && mesh->SamplePosition(point, maxDistance, hit);
}

nav::PathStatus Navigation::CalculatePath(const Vector3& from, const Vector3& to,
                                          std::vector<Vector3>* corners) {
    // Cleared before the mesh is checked, so a caller without a navmesh is not left with corners
    // of an earlier path.
    if (corners) corners->clear();
    const nav::NavMesh* mesh = current();
    return mesh ? mesh->CalculatePath(from, to, corners) : nav::PathStatus::Invalid;
}

}  // namespace engine
