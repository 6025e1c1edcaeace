// Queries: raycasts through Bullet's broadphase, sphere overlaps as exact tests over the shapes.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>

#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/ShapeOverlap.h"

namespace engine::physics {

using namespace world_detail;

// Keeps the closest accepted hit of one ray. needsCollision turns away whole objects before the
// costly test, then addSingleResult filters again by shape, because one body's compound can carry
// shapes on different layers. The member shape stays -1 until a hit is accepted, and Linecast
// reads that as a miss.
struct PhysicsWorld::Impl::RayCallback : btCollisionWorld::RayResultCallback {
    const Impl* impl;
    uint32_t mask;
    QueryTriggers triggers;
    btVector3 from, to;
    int shape = -1;
    btVector3 normal{0, 0, 0};

    RayCallback(const Impl* i, uint32_t m, QueryTriggers t, const btVector3& f, const btVector3& e)
        : impl(i), mask(m), triggers(t), from(f), to(e) {
        // Makes Bullet cast rays at convex shapes with GJK; the near-zero fraction check in
        // addSingleResult deals with what this method reports for rays starting inside.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const int kind = obj->getUserIndex();
        if (kind == kKindTrigger) {
            // A trigger object carries exactly one shape, so the full shape filter can be applied
            // before the ray test.
            return impl->ShapeQueryable(impl->shapes[size_t(obj->getUserIndex2())], mask, triggers);
        }
        if (kind != kKindBody) return false;
        const BodySlot& b = impl->bodies[size_t(obj->getUserIndex3())];
        if (!b.desc.detectCollisions) return false;
        // Only bodies with a solid shape on a wanted layer are worth a ray test.
        for (uint32_t si : b.children)
            if ((mask >> impl->shapes[si].desc.layer) & 1u) return true;
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound, Bullet passes the child index in m_triangleIndex. Without shape info the
        // child is taken as 0.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        const int si = impl->ShapeOfPoint(r.m_collisionObject, child);
        // Returning the unchanged fraction rejects the hit without shortening the ray, so a
        // filtered shape does not hide one behind it.
        if (si < 0) return m_closestHitFraction;
        const ShapeSlot& s = impl->shapes[size_t(si)];
        if (!impl->ShapeQueryable(s, mask, triggers)) return m_closestHitFraction;
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        if (r.m_hitFraction <= btScalar(1e-6)) {
            // GJK reports fraction 0 for rays that begin inside a shape; those are not hits.
            Vector3 pos;
            Quaternion rot;
            impl->ShapeWorldPose(s, &pos, &rot);
            // Radius 0 makes this a point test at the ray's start. A near-zero fraction whose
            // start point does not overlap the shape is still accepted as a hit.
            if (SphereOverlapsShape(FromBt(from), 0.0f, s.desc, pos, rot)) return m_closestHitFraction;
        }
        // Lowering the fraction limits later results to hits at least as near, so the last
        // accepted one is the closest.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        shape = si;
        // A local normal is turned by the basis alone, since a direction must not pick up the
        // object's translation.
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t mask,
                           RayHit* hit, QueryTriggers triggers) const {
    const float len = glm::length(direction);
    // The negated comparisons also turn away NaN, which would pass a plain "len <= 1e-9f" check.
    if (!(len > 1e-9f) || !Finite(origin) || !(maxDistance > 0)) return false;
    // An infinite distance is cut to 1e6 so that the end point stays finite. The direction need
    // not be unit length: (0, 0, 2) with distance 10 ends 10 units along Z.
    const float dist = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    return Linecast(origin, origin + direction / len * dist, mask, hit, triggers);
}

bool PhysicsWorld::Linecast(const Vector3& from, const Vector3& to, uint32_t mask, RayHit* hit,
                            QueryTriggers triggers) const {
    // A segment of no length has no direction to cast along, and an empty mask selects no layer.
    if (!Finite(from) || !Finite(to) || from == to || mask == 0) return false;
    const Impl& w = *_impl;
    Impl::RayCallback cb(&w, mask, triggers, ToBt(from), ToBt(to));
    w.world.rayTest(cb.from, cb.to, cb);
    // On a miss the caller's hit is left untouched, so it is meaningful only after a true result.
    if (cb.shape < 0) return false;
    if (hit) {
        const btVector3 p = cb.from.lerp(cb.to, cb.m_closestHitFraction);
        hit->point = FromBt(p);
        hit->normal = glm::normalize(FromBt(cb.normal));
        // The fraction runs over the whole segment: 0.25 on a segment 8 long gives a distance of
        // 2.
        hit->distance = glm::length(to - from) * float(cb.m_closestHitFraction);
        hit->shape = w.ShapeIdOf(uint32_t(cb.shape));
        hit->body = w.BodyIdOf(w.shapes[size_t(cb.shape)].body);
        hit->user = w.shapes[size_t(cb.shape)].desc.user;
    }
    return true;
}

// Fills a caller's array through the visitor overload and returns how many ids were written.
// Results come in slot order, not by distance, and a full array gives no sign of whether more
// shapes overlap.
int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, uint32_t mask, ShapeId* out,
                                int capacity, QueryTriggers triggers) const {
    if (!out || capacity <= 0) return 0;
    struct Ctx {
        ShapeId* out;
        int capacity;
        int count;
    } ctx{out, capacity, 0};
    return OverlapSphere(
        center, radius, mask, triggers,
        [](void* c, ShapeId shape, void*) {
            auto& x = *static_cast<Ctx*>(c);
            x.out[x.count++] = shape;
            // Stops the walk once the array is full. With capacity 2, the second shape makes count
            // 2, 2 < 2 is false, and nothing is written past the end.
            return x.count < x.capacity;
        },
        &ctx);
}

// Walks the shape slots in index order, so the cost grows with the size of the slot table. The
// return value counts shapes handed to the visitor, including the one on which it returned false.
int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, uint32_t mask, QueryTriggers triggers,
                                OverlapVisitor visit, void* context) const {
    const Impl& w = *_impl;
    // Radius 0 is allowed and tests a point; negative and NaN radii fail the comparison.
    if (!visit || !(radius >= 0) || !Finite(center)) return 0;
    const btVector3 c = ToBt(center);
    const btVector3 r(radius, radius, radius);
    int count = 0;
    for (uint32_t i = 1; i < w.shapes.size(); ++i) {
        const Impl::ShapeSlot& s = w.shapes[i];
        if (!w.ShapeQueryable(s, mask, triggers)) continue;
        // Cheap reject on the broadphase box of the object carrying the shape.
        const btCollisionObject* obj = s.desc.isTrigger ? s.trigger.get() : w.bodies[s.body].rb.get();
        // An object without a broadphase proxy has no box to compare, so its shape goes straight
        // to the exact test.
        if (const btBroadphaseProxy* proxy = obj->getBroadphaseHandle()) {
            if (!TestAabbAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, c - r, c + r)) continue;
        }
        Vector3 pos;
        Quaternion rot;
        w.ShapeWorldPose(s, &pos, &rot);
        if (!SphereOverlapsShape(center, radius, s.desc, pos, rot)) continue;
        ++count;
        if (!visit(context, w.ShapeIdOf(i), s.desc.user)) break;
    }
    return count;
}

}  // namespace engine::physics
