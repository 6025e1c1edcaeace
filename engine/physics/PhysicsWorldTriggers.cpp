// Trigger shapes: contact-free objects that follow their bodies. Their broadphase pairs skip
// Bullet's narrowphase; an exact distance test records each overlap in the pair table.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>

#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/ShapeOverlap.h"

namespace engine::physics {

using namespace world_detail;

void PhysicsWorld::Impl::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                                      const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (o0->getUserIndex() != kKindTrigger && o1->getUserIndex() != kKindTrigger) {
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
        return;
    }
    if (!d.needsCollision(o0, o1)) return;
    static_cast<Dispatcher&>(d).impl->ObserveTrigger(o0, o1);
}

void PhysicsWorld::Impl::RemoveTrigger(ShapeSlot& s) {
    if (!s.triggerInWorld) return;
    world.removeCollisionObject(s.trigger.get());
    s.triggerInWorld = false;
}
void PhysicsWorld::Impl::SyncTrigger(uint32_t shapeIndex) {
    ShapeSlot& s = shapes[shapeIndex];
    if (!s.desc.isTrigger) return;
    BodySlot& b = bodies[s.body];
    const bool want = s.enabled && b.desc.detectCollisions;
    if (!want) {
        RemoveTrigger(s);
        return;
    }
    s.trigger->setWorldTransform(b.Pose() * s.local);
    if (!s.triggerInWorld) {
        world.addCollisionObject(s.trigger.get(), int(1u << s.desc.layer),
                                 int(layers.CollisionMask(s.desc.layer)));
        s.triggerInWorld = true;
    }
}

// Gap between two shapes (zero or less when they meet): exact and cheap when one is a sphere,
// which the usual trigger (an aura) is; GJK on the convex shapes otherwise.
btScalar PhysicsWorld::Impl::ShapeDistance(uint32_t s0, const btTransform& w0, const btConvexShape* c0,
                                           uint32_t s1, const btConvexShape* c1) const {
    const ShapeSlot& a = shapes[s0];
    const ShapeSlot& b = shapes[s1];
    if (a.desc.type == ShapeType::Sphere || b.desc.type == ShapeType::Sphere) {
        const ShapeSlot& sphere = a.desc.type == ShapeType::Sphere ? a : b;
        const ShapeSlot& other = &sphere == &a ? b : a;
        const btVector3 c = (&sphere == &a ? w0 : ShapeWorld(s1)).getOrigin();
        Vector3 pos;
        Quaternion rot;
        ShapeWorldPose(other, &pos, &rot);
        return SphereShapeDistance(FromBt(c), sphere.desc.radius, other.desc, pos, rot);
    }
    btGjkEpaSolver2::sResults r;
    if (!btGjkEpaSolver2::Distance(c0, w0, c1, ShapeWorld(s1), btVector3(1, 0, 0), r))
        return -1;  // GJK found the cores overlapping: the shapes overlap
    return r.distance - c0->getMargin() - c1->getMargin();
}

// A broadphase pair with a trigger on one side: each shape pair closer than the distance at
// which Bullet would drop its contact points counts as seen, within kTouchDistance as touching
// (the same rule the manifolds give solid pairs).
void PhysicsWorld::Impl::ObserveTrigger(const btCollisionObject* o0, const btCollisionObject* o1) {
    const uint32_t t0 = uint32_t(o0->getUserIndex2()), t1 = uint32_t(o1->getUserIndex2());
    for (uint32_t s0 : ShapesOf(o0, t0)) {
        const btTransform w0 = ShapeWorld(s0);
        const btConvexShape* c0 = static_cast<const btConvexShape*>(shapes[s0].shape.get());
        // Boxes first: shapes whose boxes, grown by the distance kept, do not meet are farther
        // apart than that distance, and the exact (and costly) distance is not needed.
        btVector3 min0, max0;
        c0->getAabb(w0, min0, max0);
        const btVector3 grow(shapes[s0].keep, shapes[s0].keep, shapes[s0].keep);
        min0 -= grow;
        max0 += grow;
        for (uint32_t s1 : ShapesOf(o1, t1)) {
            if (s0 == s1) continue;
            const btConvexShape* c1 = static_cast<const btConvexShape*>(shapes[s1].shape.get());
            btVector3 min1, max1;
            c1->getAabb(ShapeWorld(s1), min1, max1);
            if (!TestAabbAgainstAabb2(min0, max0, min1, max1)) continue;
            const btScalar keep = std::min(shapes[s0].keep, shapes[s1].keep);
            const btScalar distance = ShapeDistance(s0, w0, c0, s1, c1);
            if (distance < keep) Observe(int(s0), int(s1), distance, -1, -1);
        }
    }
}

}  // namespace engine::physics
