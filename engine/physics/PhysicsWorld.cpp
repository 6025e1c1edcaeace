// The world: Bullet's set-up, gravity, the layer filters and the step. The other parts of
// PhysicsWorld are listed in PhysicsWorldImpl.h.
#include "engine/physics/PhysicsWorld.h"

#include <cmath>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine::physics {

using namespace world_detail;

PhysicsWorld::Impl::Impl() {
    world.setGravity(btVector3(0, btScalar(-9.81), 0));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.impl = this;
    dispatcher.setNearCallback(&NearCallback);
    world.getDispatchInfo().m_useContinuous = false;
    // Ragdoll chains stretch visibly at landing with the default 10 iterations; from about 15 on
    // a thrown ragdoll's joints part no further than with more.
    world.getSolverInfo().m_numIterations = 15;
    // A moved body's broadphase box is re-fitted, and searched for new pairs, only once it
    // leaves the box it had grown by this margin. Unit capsules are static bodies moved every
    // frame, so at Bullet's 0.05 m nearly every unit was re-fitted every frame: measured with
    // 1600 units crowding a gate, 0.5 m cut the physics step from 6.4 to 2.1 ms (0.2 m: 3.4;
    // 1.0 m: no better). Pairs form a little earlier and last a little longer; contacts are
    // still found by the narrowphase alone. The setting is Bullet's, for every world.
    gDbvtMargin = btScalar(kBroadphaseMargin);
    // Each step Bullet refits the boxes of the objects that can move by themselves (awake
    // dynamic bodies, kinematic bodies, triggers) only; a static or sleeping body is refitted
    // when it is moved (SetPose). By default every object is refitted every step, which with
    // 2,000 unit capsules was about an eighth of the physics step.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    for (auto& j : joints)
        if (j.alive) world.removeConstraint(j.constraint.get());
    for (auto& s : shapes)
        if (s.alive && s.triggerInWorld) world.removeCollisionObject(s.trigger.get());
    for (auto& b : bodies)
        if (b.alive && b.inWorld) world.removeRigidBody(b.rb.get());
}

bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
    if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (a->getUserIndex3() == b->getUserIndex3()) return false;
    const bool trig = a->getUserIndex() == kKindTrigger || b->getUserIndex() == kKindTrigger;
    if (trig) return true;
    return !a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject();
}

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const Vector3& g) {
    _impl->world.setGravity(ToBt(g));
    for (auto& b : _impl->bodies)
        if (b.alive && b.desc.useGravity) b.rb->setGravity(ToBt(g));
}
Vector3 PhysicsWorld::Gravity() const {
    return FromBt(_impl->world.getGravity());
}
LayerMatrix& PhysicsWorld::Layers() {
    return _impl->layers;
}
const LayerMatrix& PhysicsWorld::Layers() const {
    return _impl->layers;
}
void PhysicsWorld::SetLayers(const LayerMatrix& layers) {
    _impl->layers = layers;
    RefreshFilters();
}

void PhysicsWorld::RefreshFilters() {
    Impl& w = *_impl;
    for (auto& b : w.bodies) {
        if (!b.alive || !b.inWorld) continue;
        w.RemoveBodyFromWorld(b);
        w.AddBodyToWorld(b);
    }
    for (uint32_t i = 1; i < w.shapes.size(); ++i) {
        if (!w.shapes[i].alive || !w.shapes[i].triggerInWorld) continue;
        w.RemoveTrigger(w.shapes[i]);
        w.SyncTrigger(i);
    }
}

void PhysicsWorld::Step(float dt) {
    Impl& w = *_impl;
    if (!(dt > 0) || !std::isfinite(dt)) {
        w.events.clear();
        return;
    }
    for (uint32_t i = 1; i < w.shapes.size(); ++i) {
        const auto& s = w.shapes[i];
        if (s.alive && s.triggerInWorld) s.trigger->setWorldTransform(w.bodies[s.body].Pose() * s.local);
    }
    // Collision events report the approach speed, which the solver has removed by the end of
    // the step; keep the velocities from before it.
    w.preStepVelocity.resize(w.bodies.size());
    for (uint32_t i = 1; i < w.bodies.size(); ++i) {
        const auto& b = w.bodies[i];
        if (b.alive) w.preStepVelocity[i] = {b.rb->getLinearVelocity(), b.rb->getAngularVelocity()};
    }
    ++w.stamp;
    if (w.stamp == 0) w.stamp = 1;  // 0 marks entries that were never seen
    w.world.stepSimulation(dt, 0);
    w.CollectEvents();
}

const std::vector<ContactEvent>& PhysicsWorld::Events() const {
    return _impl->events;
}

}  // namespace engine::physics
