// Joints between bodies (or from a body to the world), and the joint-linked groups that the
// "jointedOnly" layer pairs are filtered by.
#include <algorithm>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine::physics {

using namespace world_detail;

namespace {

// Builds an orthonormal frame whose X is `axis` and whose Z is `swing` made orthogonal to it.
btMatrix3x3 FrameBasis(const Vector3& axis, const Vector3& swing) {
    Vector3 x = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vector3(1, 0, 0);
    Vector3 z = swing - x * glm::dot(swing, x);
    if (glm::length(z) < 1e-4f) {
        z = std::abs(x.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
        z = z - x * glm::dot(z, x);
    }
    z = glm::normalize(z);
    const Vector3 y = glm::cross(z, x);
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

// Frame of the joint in the parent body such that both frames coincide in the world right now.
btTransform FrameInParent(const btTransform& worldChild, const btTransform& frameChild,
                          const btRigidBody& parent) {
    return parent.getWorldTransform().inverse() * (worldChild * frameChild);
}

}  // namespace

void PhysicsWorld::Impl::UpdateAssemblies() {
    if (!assembliesStale) return;
    assembliesStale = false;
    for (uint32_t i = 0; i < bodies.size(); ++i) bodies[i].assembly = i;
    auto find = [&](uint32_t i) {
        while (bodies[i].assembly != i) {
            bodies[i].assembly = bodies[bodies[i].assembly].assembly;
            i = bodies[i].assembly;
        }
        return i;
    };
    for (const JointSlot& j : joints) {
        if (!j.alive || j.b < 0) continue;
        const uint32_t ra = find(j.a), rb = find(uint32_t(j.b));
        if (ra != rb) bodies[std::max(ra, rb)].assembly = std::min(ra, rb);
    }
    for (uint32_t i = 0; i < bodies.size(); ++i) bodies[i].assembly = find(i);
}

bool PhysicsWorld::Impl::SameAssemblyIfNeeded(const btCollisionObject* a, const btCollisionObject* b) {
    const btBroadphaseProxy* pa = a->getBroadphaseHandle();
    const btBroadphaseProxy* pb = b->getBroadphaseHandle();
    if (pa == nullptr || pb == nullptr) return true;
    const uint32_t ga = uint32_t(pa->m_collisionFilterGroup), gb = uint32_t(pb->m_collisionFilterGroup);
    if (ga == 0 || gb == 0) return true;
    if (!((layers.JointedOnlyMask(__builtin_ctz(ga)) >> __builtin_ctz(gb)) & 1u)) return true;
    const int ia = a->getUserIndex3(), ib = b->getUserIndex3();
    if (ia <= 0 || ib <= 0 || size_t(ia) >= bodies.size() || size_t(ib) >= bodies.size()) return true;
    UpdateAssemblies();
    return bodies[size_t(ia)].assembly == bodies[size_t(ib)].assembly;
}

void PhysicsWorld::Impl::ShiftJointFrames(uint32_t bodyIndex, const btVector3& delta) {
    const btTransform shift(btQuaternion::getIdentity(), delta);
    for (uint32_t ji : bodies[bodyIndex].joints) {
        JointSlot& j = joints[ji];
        // The child (slot a) is Bullet's second body, the parent its first.
        if (j.a == bodyIndex) j.frameA = shift * j.frameA;
        if (j.b == int(bodyIndex)) j.frameB = shift * j.frameB;
        if (auto* c = dynamic_cast<btConeTwistConstraint*>(j.constraint.get()))
            c->setFrames(j.frameB, j.frameA);
        if (auto* c = dynamic_cast<btHingeConstraint*>(j.constraint.get())) c->setFrames(j.frameB, j.frameA);
    }
}

JointId PhysicsWorld::Impl::AddJoint(BodyId child, BodyId parent,
                                     std::unique_ptr<btTypedConstraint> constraint,
                                     const btTransform& frameChild, const btTransform& frameParent) {
    BodySlot& ba = *Body(child);
    BodySlot* bb = parent ? Body(parent) : nullptr;
    const uint32_t ji = Allocate(joints, freeJoints);
    JointSlot& j = joints[ji];
    j.a = IndexOf(child.value);
    j.b = bb ? int(IndexOf(parent.value)) : -1;
    j.frameA = frameChild;
    j.frameB = frameParent;
    j.constraint = std::move(constraint);
    world.addConstraint(j.constraint.get(), true);
    ba.joints.push_back(ji);
    if (bb) bb->joints.push_back(ji);
    ba.rb->activate(true);
    assembliesStale = true;
    return JointId{Pack(ji, j.gen)};
}

// Joints are made with the connected body (or Bullet's fixed body for a world joint) as the
// constraint's first body, so cone and limits are measured in the parent's frame.
JointId PhysicsWorld::CreateConeTwist(BodyId a, BodyId b, const ConeTwistDesc& d) {
    Impl& w = *_impl;
    Impl::BodySlot* ba = w.Body(a);
    Impl::BodySlot* bb = b ? w.Body(b) : nullptr;
    if (!ba || (b && !bb) || ba == bb || !Finite(d.anchor)) return {};
    btRigidBody& parent = bb ? *bb->rb : btTypedConstraint::getFixedBody();
    const btTransform frameA = btTransform(btQuaternion::getIdentity(), -ba->com) *
                               btTransform(FrameBasis(d.axis, d.swingAxis), ToBt(d.anchor));
    // Bullet's twist limit is symmetric; turning the parent frame to the middle of the range makes
    // [lowTwist, highTwist] (measured from the pose at creation) the symmetric span around it.
    const float low = std::min(d.lowTwist, d.highTwist), high = std::max(d.lowTwist, d.highTwist);
    const float mid = 0.5f * (low + high) * math::kDeg2Rad;
    float sinHalf = 0, cosHalf = 1;  // not btQuaternion(axis, angle), whose sines are the C library's
    pmath::SinCos(0.5f * mid, sinHalf, cosHalf);
    const btTransform twist(btQuaternion(sinHalf, 0, 0, cosHalf), btVector3(0, 0, 0));
    const btTransform frameP = FrameInParent(ba->rb->getWorldTransform(), frameA, parent) * twist;
    auto c = std::make_unique<btConeTwistConstraint>(parent, *ba->rb, frameP, frameA);
    auto span = [](float deg) { return std::clamp(deg, 0.0f, 180.0f) * math::kDeg2Rad; };
    c->setLimit(span(d.swing1), span(d.swing2), 0.5f * (high - low) * math::kDeg2Rad);
    return w.AddJoint(a, b, std::move(c), frameA, frameP);
}

JointId PhysicsWorld::CreateHinge(BodyId a, BodyId b, const HingeDesc& d) {
    Impl& w = *_impl;
    Impl::BodySlot* ba = w.Body(a);
    Impl::BodySlot* bb = b ? w.Body(b) : nullptr;
    if (!ba || (b && !bb) || ba == bb || !Finite(d.anchor)) return {};
    btRigidBody& parent = bb ? *bb->rb : btTypedConstraint::getFixedBody();
    // Hinge frames turn about their Z axis: reorder the frame whose X is the axis to (Y, Z, X).
    const btMatrix3x3 bx = FrameBasis(d.axis, Vector3(0, 1, 0));
    const btVector3 c0 = bx.getColumn(0), c1 = bx.getColumn(1), c2 = bx.getColumn(2);
    const btMatrix3x3 basis(c1.x(), c2.x(), c0.x(), c1.y(), c2.y(), c0.y(), c1.z(), c2.z(), c0.z());
    const btTransform frameA =
        btTransform(btQuaternion::getIdentity(), -ba->com) * btTransform(basis, ToBt(d.anchor));
    const btTransform frameP = FrameInParent(ba->rb->getWorldTransform(), frameA, parent);
    auto c = std::make_unique<btHingeConstraint>(parent, *ba->rb, frameP, frameA);
    if (d.useLimits) {
        const float lo = std::min(d.min, d.max) * math::kDeg2Rad,
                    hi = std::max(d.min, d.max) * math::kDeg2Rad;
        c->setLimit(lo, hi);
    }
    return w.AddJoint(a, b, std::move(c), frameA, frameP);
}

void PhysicsWorld::DestroyJoint(JointId id) {
    Impl& w = *_impl;
    Impl::JointSlot* j = w.Joint(id);
    if (!j) return;
    const uint32_t ji = IndexOf(id.value);
    w.world.removeConstraint(j->constraint.get());
    std::erase(w.bodies[j->a].joints, ji);
    if (j->b >= 0) std::erase(w.bodies[size_t(j->b)].joints, ji);
    j->constraint.reset();
    j->alive = false;
    w.freeJoints.push_back(ji);
    w.assembliesStale = true;
}

bool PhysicsWorld::IsAlive(JointId joint) const {
    return _impl->Joint(joint) != nullptr;
}

void PhysicsWorld::JointAnchors(JointId id, Vector3* onA, Vector3* onB) const {
    Impl& w = *_impl;
    Impl::JointSlot* j = w.Joint(id);
    if (!j) {
        if (onA) *onA = Vector3(0.0f);
        if (onB) *onB = Vector3(0.0f);
        return;
    }
    const btVector3 a = w.bodies[j->a].rb->getWorldTransform() * j->frameA.getOrigin();
    const btVector3 b = j->b >= 0
                            ? w.bodies[size_t(j->b)].rb->getWorldTransform() * j->frameB.getOrigin()
                            : btTypedConstraint::getFixedBody().getWorldTransform() * j->frameB.getOrigin();
    if (onA) *onA = FromBt(a);
    if (onB) *onB = FromBt(b);
}

}  // namespace engine::physics
