// Contact bookkeeping: this step's manifolds (and the trigger overlaps) go into the pair table,
// whose sweep turns first touches into enter events and partings into exit events.
#include <algorithm>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine::physics {

using namespace world_detail;

// Turns per-step contact observations into enter and exit events by comparing them with what the
// pair table remembers. Observe stamps a pair with the current step and keeps its deepest touching
// point; CollectEvents feeds it the manifolds, then sweeps the table and sends out the events
// sorted by key. Overlaps of triggers must be observed before that sweep, or their pairs would
// count as parted. Dropping a shape's pairs clears their state, so the sweep removes them
// silently.
void PhysicsWorld::Impl::DropPairsOf(uint64_t shapeValue) {
    if (pairs.count == 0) return;
    for (PairEntry& e : pairs.slots)
        if (e.used && (e.key.lo == shapeValue || e.key.hi == shapeValue)) {
            e.active = false;
            e.seen = 0;
        }
}

void PhysicsWorld::Impl::Observe(int s0, int s1, btScalar distance, int m, int p) {
    const uint64_t v0 = ShapeIdOf(uint32_t(s0)).value, v1 = ShapeIdOf(uint32_t(s1)).value;
    // The smaller id goes first, so both orders of a pair land on the same entry.
    PairEntry& e = pairs.FindOrInsert(v0 < v1 ? PairKey{v0, v1} : PairKey{v1, v0});
    // The first sighting in a step discards the previous step's touch, so best never compares
    // against an old distance.
    if (e.seen != stamp) {
        e.seen = stamp;
        e.touching = false;
    }
    // A point beyond the touch distance still counts as seen: at 0.01 it keeps an active pair
    // alive but cannot start one. Among touching points the smallest distance wins, so -0.002
    // replaces 0.001.
    if (distance > kTouchDistance || (e.touching && distance >= e.best)) return;
    e.touching = true;
    e.best = distance;
    e.manifold = m;
    e.point = p;
    // Records that the manifold's first side is the higher id, which EmitEnter needs to orient the
    // normal.
    e.swapped = v0 > v1;
}

// Reads this step's manifolds into the pair table, then sweeps it: pairs seen touching for the
// first time enter, active pairs not seen at all leave. Events go out in pair-key order.
void PhysicsWorld::Impl::CollectEvents() {
    events.clear();
    pending.clear();
    const int n = dispatcher.getNumManifolds();
    for (int m = 0; m < n; ++m) {
        const btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
        const int points = man->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = man->getBody0();
        const btCollisionObject* o1 = man->getBody1();
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = man->getContactPoint(p);
            const int s0 = ShapeOfPoint(o0, pt.m_index0);
            const int s1 = ShapeOfPoint(o1, pt.m_index1);
            // A negative slot means the object has no shape of ours to report.
            if (s0 < 0 || s1 < 0 || s0 == s1) continue;
            Observe(s0, s1, pt.getDistance(), m, p);
        }
    }
    for (size_t i = 0; i < pairs.slots.size();) {
        PairEntry& e = pairs.slots[i];
        if (!e.used) {
            ++i;
            continue;
        }
        const bool seen = e.seen == stamp;
        if (e.active && seen) {
            ++i;
            continue;
        }
        if (!e.active && seen && e.touching) {
            EmitEnter(e);
            ++i;
            continue;
        }
        // Active pairs reaching this point were not seen and get an exit. The others, dropped or
        // seen without touching, go without an event.
        if (e.active) EmitExit(e);
        // The index stays put when EraseAt returns true, so the same slot is examined again.
        if (!pairs.EraseAt(i)) ++i;
    }
    // Sorting makes the event order independent of where entries happen to lie in the table.
    if (pending.size() > 1)
        std::sort(pending.begin(), pending.end(),
                  [](const PendingEvent& x, const PendingEvent& y) { return x.key < y.key; });
    for (const PendingEvent& p : pending) events.push_back(p.event);
}

void PhysicsWorld::Impl::FillEventShapes(ContactEvent& e, uint64_t a, uint64_t b) const {
    e.a = ShapeId{a};
    e.b = ShapeId{b};
    // Slots are found by index without a generation check, which relies on pairs being dropped
    // before a shape's slot is freed.
    const ShapeSlot& sa = shapes[IndexOf(a)];
    const ShapeSlot& sb = shapes[IndexOf(b)];
    e.userA = sa.desc.user;
    e.userB = sb.desc.user;
    e.bodyA = BodyIdOf(sa.body);
    e.bodyB = BodyIdOf(sb.body);
}

void PhysicsWorld::Impl::EmitEnter(PairEntry& ob) {
    const ShapeSlot& lo = shapes[IndexOf(ob.key.lo)];
    const ShapeSlot& hi = shapes[IndexOf(ob.key.hi)];
    const bool trigger = lo.desc.isTrigger || hi.desc.isTrigger;
    // Set before the early returns, so a pair that reports nothing is not tried again every step.
    ob.active = true;
    ob.trigger = trigger;
    ContactEvent e;
    if (trigger) {
        e.type = ContactEventType::TriggerEnter;
        // A lone trigger is always reported as side a: if the lower id is solid and the higher one
        // a trigger, they swap places.
        if (!lo.desc.isTrigger && hi.desc.isTrigger)
            FillEventShapes(e, ob.key.hi, ob.key.lo);
        else
            FillEventShapes(e, ob.key.lo, ob.key.hi);
        pending.push_back({ob.key, e});
        return;
    }
    const BodySlot& blo = bodies[lo.body];
    const BodySlot& bhi = bodies[hi.body];
    if (blo.desc.type != BodyType::Dynamic && bhi.desc.type != BodyType::Dynamic) return;
    e.type = ContactEventType::CollisionEnter;
    FillEventShapes(e, ob.key.lo, ob.key.hi);
    // The stored manifold index is valid only within the step that observed it, which holds here
    // because the sweep enters only pairs seen this step.
    const btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(ob.manifold);
    const btManifoldPoint& pt = man->getContactPoint(ob.point);
    // Manifold normal points from body1 to body0; events want it from b (hi) to a (lo).
    const btVector3 onB = pt.getPositionWorldOnB();
    btVector3 normal = pt.m_normalWorldOnB;
    if (ob.swapped) normal = -normal;
    e.point = FromBt(onB);
    e.normal = FromBt(normal);
    // Velocities from before the step are used because the solver has already changed the current
    // ones. Spin adds to the point's speed: 2 rad/s about z at 1 m along x gives 2 m/s along y.
    auto velocityAt = [&](uint32_t bodyIndex, const btRigidBody& rb) {
        const auto& [lin, ang] = preStepVelocity[bodyIndex];
        return lin + ang.cross(onB - rb.getCenterOfMassPosition());
    };
    const btVector3 va = velocityAt(lo.body, *blo.rb);
    const btVector3 vb = velocityAt(hi.body, *bhi.rb);
    e.relativeVelocity = FromBt(va - vb);
    pending.push_back({ob.key, e});
}

void PhysicsWorld::Impl::EmitExit(const PairEntry& pair) {
    ContactEvent e;
    const ShapeSlot& lo = shapes[IndexOf(pair.key.lo)];
    const ShapeSlot& hi = shapes[IndexOf(pair.key.hi)];
    // The kind recorded on entry decides, so the exit matches the enter that was sent.
    if (pair.trigger) {
        e.type = ContactEventType::TriggerExit;
        if (!lo.desc.isTrigger && hi.desc.isTrigger)
            FillEventShapes(e, pair.key.hi, pair.key.lo);
        else
            FillEventShapes(e, pair.key.lo, pair.key.hi);
    } else {
        const BodySlot& blo = bodies[lo.body];
        const BodySlot& bhi = bodies[hi.body];
        // The same test as in EmitEnter, so a pair that sent no enter sends no exit; SetType drops
        // the solid pairs of a body whose type changes, which keeps the two answers equal.
        if (blo.desc.type != BodyType::Dynamic && bhi.desc.type != BodyType::Dynamic) return;
        e.type = ContactEventType::CollisionExit;
        FillEventShapes(e, pair.key.lo, pair.key.hi);
    }
    pending.push_back({pair.key, e});
}

}  // namespace engine::physics
