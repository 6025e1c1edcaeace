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
        // The broadphase keeps a pair while the boxes grown by its margin overlap, but Bullet's
        // narrowphase finds nothing unless the objects' own boxes (grown by the contact breaking
        // distance) do: every solid pair has a dynamic compound on one side, whose children are
        // tested against the other object's box first. Such a pair is passed over unless it still
        // holds a point from an earlier step, which the narrowphase must see to drop.
        const btBroadphaseProxy& p0 = *pair.m_pProxy0;
        const btBroadphaseProxy& p1 = *pair.m_pProxy1;
        if (!TestAabbAgainstAabb2(p0.m_aabbMin, p0.m_aabbMax, p1.m_aabbMin, p1.m_aabbMax) &&
            !static_cast<Dispatcher&>(d).impl->PairHasPoints(pair))
            return;
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
        return;
    }
    // Bullet's own test (both asleep, or a joint between the two) never turns a trigger pair
    // away: a trigger is always awake and is no joint's body. Only the joint-linked filter is left.
    Impl& impl = *static_cast<Dispatcher&>(d).impl;
    // A shape pair is seen within the smaller of the two distances kept, so within the trigger's
    // own: objects whose boxes are farther apart than that have no pair to see.
    const ShapeSlot& trigger =
        impl.shapes[size_t(o0->getUserIndex() == kKindTrigger ? o0->getUserIndex2() : o1->getUserIndex2())];
    const btVector3 keep(trigger.keep, trigger.keep, trigger.keep);
    const btBroadphaseProxy& p0 = *pair.m_pProxy0;
    const btBroadphaseProxy& p1 = *pair.m_pProxy1;
    if (!TestAabbAgainstAabb2(p0.m_aabbMin - keep, p0.m_aabbMax + keep, p1.m_aabbMin, p1.m_aabbMax)) return;
    if (!impl.SameAssemblyIfNeeded(o0, o1)) return;
    impl.ObserveTrigger(o0, o1);
}

bool PhysicsWorld::Impl::PairHasPoints(const btBroadphasePair& pair) {
    if (pair.m_algorithm == nullptr) return false;
    manifoldScratch.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifoldScratch);
    for (int i = 0; i < manifoldScratch.size(); ++i)
        if (manifoldScratch[i]->getNumContacts() > 0) return true;
    return false;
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

// A broadphase pair with a trigger on one side: each shape pair closer than the distance at
// which Bullet would drop its contact points counts as seen, within kTouchDistance as touching
// (the same rule the manifolds give solid pairs).
//
// The gap is exact and cheap when one of the two is a sphere, which the usual trigger (an aura)
// is: the sphere's centre against the other shape, placed by its body's pose. Those pairs go
// straight to that test (a bounds test first would cost about as much). Other pairs compare
// their boxes, grown by the distance kept, before GJK on the convex shapes.
void PhysicsWorld::Impl::ObserveTrigger(const btCollisionObject* o0, const btCollisionObject* o1) {
    const uint32_t t0 = uint32_t(o0->getUserIndex2()), t1 = uint32_t(o1->getUserIndex2());
    const std::span<const uint32_t> side0 = ShapesOf(o0, t0), side1 = ShapesOf(o1, t1);
    // A shape's world frame: a trigger's object holds it for this step already (Step placed it).
    auto worldOf = [&](uint32_t si) {
        const ShapeSlot& s = shapes[si];
        return s.desc.isTrigger ? s.trigger->getWorldTransform() : ShapeWorld(si);
    };
    // The body pose the sphere test places a shape by; the same for every shape of one side.
    struct Placed {
        bool done = false;
        Vector3 pos{0.0f};
        Quaternion rot{1.0f, 0.0f, 0.0f, 0.0f};
    } placed0, placed1;
    auto poseOf = [&](Placed& p, const ShapeSlot& s) -> const Placed& {
        if (!p.done) {
            ShapeWorldPose(s, &p.pos, &p.rot);
            p.done = true;
        }
        return p;
    };
    for (uint32_t s0 : side0) {
        const ShapeSlot& a = shapes[s0];
        // s0's world frame, when the test needs it (s0 is the sphere, or neither is).
        btTransform w0;
        bool framed = false;
        auto frame0 = [&]() -> const btTransform& {
            if (!framed) {
                w0 = worldOf(s0);
                framed = true;
            }
            return w0;
        };
        const bool sphere0 = a.desc.type == ShapeType::Sphere;
        bool boxed = false;
        btVector3 min0, max0;
        for (uint32_t s1 : side1) {
            if (s0 == s1) continue;
            const ShapeSlot& b = shapes[s1];
            const btScalar keep = std::min(a.keep, b.keep);
            btScalar distance;
            if (sphere0) {
                const Placed& p = poseOf(placed1, b);
                distance =
                    SphereShapeDistance(FromBt(frame0().getOrigin()), a.desc.radius, b.desc, p.pos, p.rot);
            } else if (b.desc.type == ShapeType::Sphere) {
                const Placed& p = poseOf(placed0, a);
                distance =
                    SphereShapeDistance(FromBt(worldOf(s1).getOrigin()), b.desc.radius, a.desc, p.pos, p.rot);
            } else {
                const btConvexShape* c0 = static_cast<const btConvexShape*>(a.shape.get());
                const btConvexShape* c1 = static_cast<const btConvexShape*>(b.shape.get());
                if (!boxed) {
                    c0->getAabb(frame0(), min0, max0);
                    const btVector3 grow(a.keep, a.keep, a.keep);
                    min0 -= grow;
                    max0 += grow;
                    boxed = true;
                }
                const btTransform w1 = worldOf(s1);
                btVector3 min1, max1;
                c1->getAabb(w1, min1, max1);
                // Box 0 against box 1, in Bullet's 1/2 naming.
                // NOLINTNEXTLINE(readability-suspicious-call-argument)
                if (!TestAabbAgainstAabb2(min0, max0, min1, max1)) continue;
                btGjkEpaSolver2::sResults r;
                if (!btGjkEpaSolver2::Distance(c0, frame0(), c1, w1, btVector3(1, 0, 0), r))
                    distance = -1;  // GJK found the cores overlapping: the shapes overlap
                else
                    distance = r.distance - c0->getMargin() - c1->getMargin();
            }
            if (distance < keep) Observe(int(s0), int(s1), distance, -1, -1);
        }
    }
}

}  // namespace engine::physics
