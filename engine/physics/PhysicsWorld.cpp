#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/physics/ShapeOverlap.h"

namespace engine::physics {

namespace {

// userIndex of every collision object says what it is; userIndex2 is the shape slot (triggers),
// userIndex3 the body slot (both), so the filters can tell siblings apart without lookups.
constexpr int kKindBody = 1;
constexpr int kKindTrigger = 2;

// A point counts as touching within this distance; Bullet keeps points up to its breaking
// threshold (about 2 cm) which is what holds a touching pair together until it really parts.
constexpr btScalar kTouchDistance = btScalar(0.005);
constexpr float kBroadphaseMargin = 0.5f;  // metres (see Impl())

btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

// Bullet's damping d scales a velocity by (1 - d)^dt and stops at d = 1; drag here is a rate k
// (1/s) that scales it by e^(-k dt), so a drag of 7 really halves a speed in a tenth of a second.
btScalar BulletDamping(float perSecond) {
    return perSecond > 0 && std::isfinite(perSecond) ? btScalar(1) - btExp(btScalar(-perSecond)) : btScalar(0);
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

uint64_t Pack(uint32_t index, uint32_t gen) { return (uint64_t(gen) << 32) | index; }
uint32_t IndexOf(uint64_t v) { return uint32_t(v & 0xffffffffu); }
uint32_t GenOf(uint64_t v) { return uint32_t(v >> 32); }

bool ValidShape(const ShapeDesc& s) {
    if (!Finite(s.center)) return false;
    if (s.layer < 0 || s.layer >= LayerMatrix::kLayerCount) return false;
    switch (s.type) {
        case ShapeType::Box:
            return Finite(s.size) && s.size.x > 0 && s.size.y > 0 && s.size.z > 0;
        case ShapeType::Sphere:
            return std::isfinite(s.radius) && s.radius > 0;
        case ShapeType::Capsule:
            return std::isfinite(s.radius) && s.radius > 0 && std::isfinite(s.height) && s.height >= 0 &&
                   s.direction >= 0 && s.direction <= 2;
    }
    return false;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& s) {
    switch (s.type) {
        case ShapeType::Box:
            return std::make_unique<btBoxShape>(ToBt(s.size * 0.5f));
        case ShapeType::Sphere:
            return std::make_unique<btSphereShape>(s.radius);
        case ShapeType::Capsule: {
            const float cylinder = std::max(0.0f, s.height - 2.0f * s.radius);
            if (s.direction == 0) return std::make_unique<btCapsuleShapeX>(s.radius, cylinder);
            if (s.direction == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, cylinder);
            return std::make_unique<btCapsuleShape>(s.radius, cylinder);
        }
    }
    return nullptr;
}

uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}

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

}  // namespace

struct PhysicsWorld::Impl {
    struct ShapeSlot {
        uint32_t gen = 0;
        bool alive = false;
        bool enabled = true;
        ShapeDesc desc;
        uint32_t body = 0;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> trigger;  // triggers only
        bool triggerInWorld = false;
        btTransform local;
        btScalar keep = 0;  // distance within which Bullet would keep a contact point of this shape
    };
    struct BodySlot {
        uint32_t gen = 0;
        bool alive = false;
        BodyDesc desc;
        std::unique_ptr<btRigidBody> rb;
        std::unique_ptr<btCompoundShape> compound;
        std::vector<uint32_t> shapes;    // every shape slot of the body, in add order
        std::vector<uint32_t> children;  // compound child index -> shape slot
        std::vector<uint32_t> joints;
        bool inWorld = false;
        // Bullet places a body at its centre of mass; the owner's pose is the body origin. com is
        // the centroid of the solid shapes in the body frame (translation only).
        btVector3 com{0, 0, 0};
        uint32_t assembly = 0;  // slot of the body that stands for its joint-linked group
        btTransform Pose() const { return rb->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -com); }
        btTransform ToRb(const btTransform& pose) const { return pose * btTransform(btQuaternion::getIdentity(), com); }
    };
    struct JointSlot {
        uint32_t gen = 0;
        bool alive = false;
        std::unique_ptr<btTypedConstraint> constraint;
        uint32_t a = 0;
        int b = -1;  // -1: fixed to the world
        btTransform frameA, frameB;  // in body a, and in the connected body (or the world)
    };
    struct PairKey {
        uint64_t lo = 0, hi = 0;  // shape id values, lo < hi
        friend bool operator==(const PairKey&, const PairKey&) = default;
        friend auto operator<=>(const PairKey&, const PairKey&) = default;
    };
    // One shape pair that is in contact (active) or was seen this step. Entries live in an
    // open-addressing table so that a step touches each pair once, with no sorting and, once the
    // table has grown to the scene, no allocation.
    struct PairEntry {
        PairKey key;
        uint32_t seen = 0;     // step stamp of the last observation
        bool used = false;
        bool active = false;   // entered and not yet left
        bool trigger = false;
        bool touching = false; // this step: a point within kTouchDistance
        btScalar best = 0;     // this step: distance of the deepest touching point
        int manifold = -1;     // manifold holding that point (solid pairs)
        int point = -1;
        bool swapped = false;  // manifold body0 holds the pair's hi shape
    };
    struct PairTable {
        std::vector<PairEntry> slots = std::vector<PairEntry>(256);
        size_t count = 0;

        size_t Home(const PairKey& k) const { return size_t(Mix(k.lo * 0x9e3779b97f4a7c15ull ^ k.hi)) & (slots.size() - 1); }
        PairEntry& FindOrInsert(const PairKey& k) {
            if ((count + 1) * 2 > slots.size()) Grow();
            size_t i = Home(k);
            while (slots[i].used) {
                if (slots[i].key == k) return slots[i];
                i = (i + 1) & (slots.size() - 1);
            }
            slots[i] = PairEntry{};
            slots[i].used = true;
            slots[i].key = k;
            ++count;
            return slots[i];
        }
        // Backward-shift deletion keeps probe chains whole without tombstones. Returns true when
        // an entry from further on moved into slot i (so the caller looks at i again).
        bool EraseAt(size_t i) {
            const size_t mask = slots.size() - 1;
            slots[i].used = false;
            --count;
            bool moved = false;
            size_t hole = i;
            for (size_t j = (i + 1) & mask; slots[j].used; j = (j + 1) & mask) {
                const size_t home = Home(slots[j].key);
                // Entry j may fill the hole when its home is not cyclically within (hole, j].
                const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
                if (between) continue;
                slots[hole] = slots[j];
                slots[j].used = false;
                if (hole == i) moved = true;
                hole = j;
            }
            return moved;
        }
        void Grow() {
            std::vector<PairEntry> old = std::move(slots);
            slots.assign(old.size() * 2, PairEntry{});
            count = 0;
            for (const PairEntry& e : old)
                if (e.used) FindOrInsert(e.key) = e;
        }
    };
    struct PendingEvent {
        PairKey key;
        ContactEvent event;
    };

    // Trigger pairs never reach Bullet's narrowphase: the near callback answers them with an
    // exact distance test and records the overlap in the pair table; no manifold is made.
    struct Dispatcher : btCollisionDispatcher {
        Impl* impl = nullptr;
        using btCollisionDispatcher::btCollisionDispatcher;
        // Checked for every pair at every step (the broadphase keeps pairs for as long as their
        // boxes overlap), so a joint made or removed later takes effect at once.
        bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
            return btCollisionDispatcher::needsCollision(a, b) && impl->SameAssemblyIfNeeded(a, b);
        }
    };
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (o0->getUserIndex() != kKindTrigger && o1->getUserIndex() != kKindTrigger) {
            btCollisionDispatcher::defaultNearCallback(pair, d, info);
            return;
        }
        if (!d.needsCollision(o0, o1)) return;
        static_cast<Dispatcher&>(d).impl->ObserveTrigger(o0, o1);
    }

    // Filters broadphase pairs: layer groups, never two shapes of one body, and no solid pair
    // unless one side can move under physics (static/kinematic pairs need no narrowphase).
    struct Filter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
            if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
            auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
            auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
            if (a->getUserIndex3() == b->getUserIndex3()) return false;
            const bool trig = a->getUserIndex() == kKindTrigger || b->getUserIndex() == kKindTrigger;
            if (trig) return true;
            return !a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject();
        }
    };

    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Filter filter;
    btSphereShape placeholder{0.01f};  // stands in for bodies without solid shapes; never pairs
    LayerMatrix layers;

    std::vector<BodySlot> bodies{1};  // slot 0 unused so that index 0 never names a body
    std::vector<ShapeSlot> shapes{1};
    std::vector<JointSlot> joints{1};
    std::vector<uint32_t> freeBodies, freeShapes, freeJoints;
    int bodyCount = 0;

    PairTable pairs;
    uint32_t stamp = 0;
    std::vector<PendingEvent> pending;
    std::vector<ContactEvent> events;
    std::vector<std::pair<btVector3, btVector3>> preStepVelocity;  // per body slot: linear, angular

    Impl() {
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
    }

    ~Impl() {
        for (auto& j : joints)
            if (j.alive) world.removeConstraint(j.constraint.get());
        for (auto& s : shapes)
            if (s.alive && s.triggerInWorld) world.removeCollisionObject(s.trigger.get());
        for (auto& b : bodies)
            if (b.alive && b.inWorld) world.removeRigidBody(b.rb.get());
    }

    // ---- slot lookup --------------------------------------------------------------------------
    BodySlot* Body(BodyId id) {
        const uint32_t i = IndexOf(id.value);
        if (i == 0 || i >= bodies.size() || !bodies[i].alive || bodies[i].gen != GenOf(id.value)) return nullptr;
        return &bodies[i];
    }
    const BodySlot* Body(BodyId id) const { return const_cast<Impl*>(this)->Body(id); }
    ShapeSlot* Shape(ShapeId id) {
        const uint32_t i = IndexOf(id.value);
        if (i == 0 || i >= shapes.size() || !shapes[i].alive || shapes[i].gen != GenOf(id.value)) return nullptr;
        return &shapes[i];
    }
    const ShapeSlot* Shape(ShapeId id) const { return const_cast<Impl*>(this)->Shape(id); }
    JointSlot* Joint(JointId id) {
        const uint32_t i = IndexOf(id.value);
        if (i == 0 || i >= joints.size() || !joints[i].alive || joints[i].gen != GenOf(id.value)) return nullptr;
        return &joints[i];
    }
    BodyId BodyIdOf(uint32_t i) const { return BodyId{Pack(i, bodies[i].gen)}; }
    ShapeId ShapeIdOf(uint32_t i) const { return ShapeId{Pack(i, shapes[i].gen)}; }

    template <class Slot>
    static uint32_t Allocate(std::vector<Slot>& slots, std::vector<uint32_t>& freeList) {
        uint32_t i;
        if (!freeList.empty()) {
            i = freeList.back();
            freeList.pop_back();
        } else {
            i = uint32_t(slots.size());
            slots.emplace_back();
        }
        slots[i].gen = slots[i].gen + 1 == 0 ? 1 : slots[i].gen + 1;
        slots[i].alive = true;
        return i;
    }

    // ---- filtering ----------------------------------------------------------------------------
    bool assembliesStale = true;

    // Groups the bodies that joints link (union-find over the live joints), lazily, after any
    // body or joint came or went.
    void UpdateAssemblies() {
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

    // False only for a pair on "jointedOnly" layers whose bodies joints do not link. Objects that
    // are not ours (a query's probe) always pass.
    bool SameAssemblyIfNeeded(const btCollisionObject* a, const btCollisionObject* b) {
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

    bool BodyHasSolid(const BodySlot& b) const { return !b.children.empty(); }

    void BodyFilter(const BodySlot& b, int* group, int* mask) const {
        if (!b.desc.detectCollisions || !BodyHasSolid(b)) {
            *group = 0;
            *mask = 0;
            return;
        }
        *group = int(1u << b.desc.layer);
        *mask = int(layers.CollisionMask(b.desc.layer));
    }

    void RemoveBodyFromWorld(BodySlot& b) {
        if (!b.inWorld) return;
        world.removeRigidBody(b.rb.get());
        b.inWorld = false;
    }
    void AddBodyToWorld(BodySlot& b) {
        if (b.inWorld) return;
        int group = 0, mask = 0;
        BodyFilter(b, &group, &mask);
        world.addRigidBody(b.rb.get(), group, mask);
        b.inWorld = true;
        // addRigidBody resets gravity from the world unless this flag is set.
        if (!b.desc.useGravity) b.rb->setGravity(btVector3(0, 0, 0));
    }

    void RemoveTrigger(ShapeSlot& s) {
        if (!s.triggerInWorld) return;
        world.removeCollisionObject(s.trigger.get());
        s.triggerInWorld = false;
    }
    void SyncTrigger(uint32_t shapeIndex) {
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

    static btScalar Volume(const ShapeDesc& d) {
        constexpr btScalar kPi = btScalar(3.14159265);
        switch (d.type) {
            case ShapeType::Box: return d.size.x * d.size.y * d.size.z;
            case ShapeType::Sphere: return btScalar(4) / 3 * kPi * d.radius * d.radius * d.radius;
            case ShapeType::Capsule: {
                const btScalar cyl = std::max(0.0f, d.height - 2 * d.radius);
                return kPi * d.radius * d.radius * cyl + btScalar(4) / 3 * kPi * d.radius * d.radius * d.radius;
            }
        }
        return 0;
    }

    // Joint frames live in the centre-of-mass frames; when a body's centre moves by `delta`
    // (old - new, body frame) its frames move the other way so the joints stay where they were.
    void ShiftJointFrames(uint32_t bodyIndex, const btVector3& delta) {
        const btTransform shift(btQuaternion::getIdentity(), delta);
        for (uint32_t ji : bodies[bodyIndex].joints) {
            JointSlot& j = joints[ji];
            // The child (slot a) is Bullet's second body, the parent its first.
            if (j.a == bodyIndex) j.frameA = shift * j.frameA;
            if (j.b == int(bodyIndex)) j.frameB = shift * j.frameB;
            if (auto* c = dynamic_cast<btConeTwistConstraint*>(j.constraint.get())) c->setFrames(j.frameB, j.frameA);
            if (auto* c = dynamic_cast<btHingeConstraint*>(j.constraint.get())) c->setFrames(j.frameB, j.frameA);
        }
    }

    // Rebuilds the compound of a body from its enabled solid shapes, then its mass properties.
    void RebuildBody(uint32_t bodyIndex) {
        BodySlot& b = bodies[bodyIndex];
        RemoveBodyFromWorld(b);
        const btTransform pose = b.Pose();
        const btVector3 oldCom = b.com;
        b.children.clear();
        btVector3 weighted(0, 0, 0);
        btScalar volume = 0;
        for (uint32_t si : b.shapes) {
            ShapeSlot& s = shapes[si];
            if (s.desc.isTrigger || !s.enabled) continue;
            b.children.push_back(si);
            const btScalar v = Volume(s.desc);
            weighted += s.local.getOrigin() * v;
            volume += v;
        }
        b.com = volume > 0 ? weighted / volume : btVector3(0, 0, 0);
        // A static or kinematic body with one unrotated shape uses that shape itself: a compound
        // around it would only add a level of dispatch to every pair it takes part in. Dynamic
        // bodies keep the compound, whose per-child bounds test decides when their contacts start
        // (and so the approach speed the first contact reports).
        const bool single =
            b.desc.type != BodyType::Dynamic && b.children.size() == 1 && shapes[b.children[0]].local.getRotation() == btQuaternion::getIdentity();
        if (single) b.com = shapes[b.children[0]].local.getOrigin();
        std::unique_ptr<btCompoundShape> compound;
        if (!single && !b.children.empty()) {
            compound = std::make_unique<btCompoundShape>(false, int(b.children.size()));
            const btTransform toCom(btQuaternion::getIdentity(), -b.com);
            for (uint32_t si : b.children) compound->addChildShape(toCom * shapes[si].local, shapes[si].shape.get());
        }
        b.rb->setWorldTransform(b.ToRb(pose));
        b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
        if (oldCom != b.com) ShiftJointFrames(bodyIndex, oldCom - b.com);
        btCollisionShape* shape = &placeholder;
        if (single) shape = shapes[b.children[0]].shape.get();
        if (compound) shape = compound.get();
        b.rb->setCollisionShape(shape);
        b.compound = std::move(compound);
        ApplyType(b);
        AddBodyToWorld(b);
    }

    void ApplyType(BodySlot& b) {
        btRigidBody& rb = *b.rb;
        int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        switch (b.desc.type) {
            case BodyType::Static:
                rb.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
                rb.setMassProps(0, btVector3(0, 0, 0));
                rb.setLinearVelocity(btVector3(0, 0, 0));
                rb.setAngularVelocity(btVector3(0, 0, 0));
                rb.forceActivationState(ISLAND_SLEEPING);
                break;
            case BodyType::Kinematic:
                rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
                rb.setMassProps(0, btVector3(0, 0, 0));
                rb.forceActivationState(DISABLE_DEACTIVATION);
                break;
            case BodyType::Dynamic: {
                rb.setCollisionFlags(flags);
                btVector3 inertia(0, 0, 0);
                if (b.compound) {
                    b.compound->calculateLocalInertia(b.desc.mass, inertia);
                } else {
                    const btScalar i = btScalar(0.4) * b.desc.mass * btScalar(0.01);
                    inertia = btVector3(i, i, i);
                }
                rb.setMassProps(b.desc.mass, inertia);
                rb.forceActivationState(ACTIVE_TAG);
                rb.setDeactivationTime(0);
                break;
            }
        }
        rb.updateInertiaTensor();
        int gflags = rb.getFlags();
        if (b.desc.useGravity)
            gflags &= ~BT_DISABLE_WORLD_GRAVITY;
        else
            gflags |= BT_DISABLE_WORLD_GRAVITY;
        rb.setFlags(gflags);
        rb.setGravity(b.desc.useGravity ? world.getGravity() : btVector3(0, 0, 0));
    }

    // Forgets the pairs of a shape without an exit: the entry stays until the next sweep, which
    // removes it unless the pair is seen again (then it enters afresh).
    void DropPairsOf(uint64_t shapeValue) {
        if (pairs.count == 0) return;
        for (PairEntry& e : pairs.slots)
            if (e.used && (e.key.lo == shapeValue || e.key.hi == shapeValue)) {
                e.active = false;
                e.seen = 0;
            }
    }

    // ---- contact bookkeeping ------------------------------------------------------------------
    // Shape slot a contact point refers to on one side of a manifold.
    int ShapeOfPoint(const btCollisionObject* obj, int childIndex) const {
        const int kind = obj->getUserIndex();
        if (kind == kKindTrigger) return obj->getUserIndex2();
        if (kind != kKindBody) return -1;
        const BodySlot& b = bodies[size_t(obj->getUserIndex3())];
        if (b.children.empty()) return -1;
        if (childIndex < 0 || size_t(childIndex) >= b.children.size()) childIndex = 0;
        return int(b.children[size_t(childIndex)]);
    }

    // Records that shapes s0 and s1 have a point at `distance` this step (manifold m, point p;
    // -1 for trigger overlaps).
    void Observe(int s0, int s1, btScalar distance, int m, int p) {
        const uint64_t v0 = ShapeIdOf(uint32_t(s0)).value, v1 = ShapeIdOf(uint32_t(s1)).value;
        PairEntry& e = pairs.FindOrInsert(v0 < v1 ? PairKey{v0, v1} : PairKey{v1, v0});
        if (e.seen != stamp) {
            e.seen = stamp;
            e.touching = false;
        }
        if (distance > kTouchDistance || (e.touching && distance >= e.best)) return;
        e.touching = true;
        e.best = distance;
        e.manifold = m;
        e.point = p;
        e.swapped = v0 > v1;
    }

    // The shape slots a collision object stands for: a trigger its own, a body its solid shapes.
    std::span<const uint32_t> ShapesOf(const btCollisionObject* obj, const uint32_t& triggerSlot) const {
        if (obj->getUserIndex() == kKindTrigger) return {&triggerSlot, 1};
        if (obj->getUserIndex() != kKindBody) return {};
        return bodies[size_t(obj->getUserIndex3())].children;
    }
    btTransform ShapeWorld(uint32_t si) const { return bodies[shapes[si].body].Pose() * shapes[si].local; }

    // Gap between two shapes (zero or less when they meet): exact and cheap when one is a sphere,
    // which the usual trigger (an aura) is; GJK on the convex shapes otherwise.
    btScalar ShapeDistance(uint32_t s0, const btTransform& w0, const btConvexShape* c0, uint32_t s1,
                           const btConvexShape* c1) const {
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
    void ObserveTrigger(const btCollisionObject* o0, const btCollisionObject* o1) {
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

    // Reads this step's manifolds into the pair table, then sweeps it: pairs seen touching for the
    // first time enter, active pairs not seen at all leave. Events go out in pair-key order.
    void CollectEvents() {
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
            if (e.active) EmitExit(e);
            if (!pairs.EraseAt(i)) ++i;
        }
        if (pending.size() > 1)
            std::sort(pending.begin(), pending.end(),
                      [](const PendingEvent& x, const PendingEvent& y) { return x.key < y.key; });
        for (const PendingEvent& p : pending) events.push_back(p.event);
    }

    void FillEventShapes(ContactEvent& e, uint64_t a, uint64_t b) const {
        e.a = ShapeId{a};
        e.b = ShapeId{b};
        const ShapeSlot& sa = shapes[IndexOf(a)];
        const ShapeSlot& sb = shapes[IndexOf(b)];
        e.userA = sa.desc.user;
        e.userB = sb.desc.user;
        e.bodyA = BodyIdOf(sa.body);
        e.bodyB = BodyIdOf(sb.body);
    }

    void EmitEnter(PairEntry& ob) {
        const ShapeSlot& lo = shapes[IndexOf(ob.key.lo)];
        const ShapeSlot& hi = shapes[IndexOf(ob.key.hi)];
        const bool trigger = lo.desc.isTrigger || hi.desc.isTrigger;
        ob.active = true;
        ob.trigger = trigger;
        ContactEvent e;
        if (trigger) {
            e.type = ContactEventType::TriggerEnter;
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
        const btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(ob.manifold);
        const btManifoldPoint& pt = man->getContactPoint(ob.point);
        // Manifold normal points from body1 to body0; events want it from b (hi) to a (lo).
        const btVector3 onB = pt.getPositionWorldOnB();
        btVector3 normal = pt.m_normalWorldOnB;
        if (ob.swapped) normal = -normal;
        e.point = FromBt(onB);
        e.normal = FromBt(normal);
        auto velocityAt = [&](uint32_t bodyIndex, const btRigidBody& rb) {
            const auto& [lin, ang] = preStepVelocity[bodyIndex];
            return lin + ang.cross(onB - rb.getCenterOfMassPosition());
        };
        const btVector3 va = velocityAt(lo.body, *blo.rb);
        const btVector3 vb = velocityAt(hi.body, *bhi.rb);
        e.relativeVelocity = FromBt(va - vb);
        pending.push_back({ob.key, e});
    }

    void EmitExit(const PairEntry& pair) {
        ContactEvent e;
        const ShapeSlot& lo = shapes[IndexOf(pair.key.lo)];
        const ShapeSlot& hi = shapes[IndexOf(pair.key.hi)];
        if (pair.trigger) {
            e.type = ContactEventType::TriggerExit;
            if (!lo.desc.isTrigger && hi.desc.isTrigger)
                FillEventShapes(e, pair.key.hi, pair.key.lo);
            else
                FillEventShapes(e, pair.key.lo, pair.key.hi);
        } else {
            const BodySlot& blo = bodies[lo.body];
            const BodySlot& bhi = bodies[hi.body];
            if (blo.desc.type != BodyType::Dynamic && bhi.desc.type != BodyType::Dynamic) return;
            e.type = ContactEventType::CollisionExit;
            FillEventShapes(e, pair.key.lo, pair.key.hi);
        }
        pending.push_back({pair.key, e});
    }

    // ---- queries ------------------------------------------------------------------------------
    void ShapeWorldPose(const ShapeSlot& s, Vector3* pos, Quaternion* rot) const {
        const btTransform t = bodies[s.body].Pose();
        *pos = FromBt(t.getOrigin());
        *rot = FromBt(t.getRotation());
    }

    bool ShapeQueryable(const ShapeSlot& s, uint32_t mask, QueryTriggers triggers) const {
        if (!s.alive || !s.enabled) return false;
        if (s.desc.isTrigger && triggers == QueryTriggers::Ignore) return false;
        if (!((mask >> s.desc.layer) & 1u)) return false;
        return bodies[s.body].desc.detectCollisions;
    }

    struct RayCallback : btCollisionWorld::RayResultCallback {
        const Impl* impl;
        uint32_t mask;
        QueryTriggers triggers;
        btVector3 from, to;
        int shape = -1;
        btVector3 normal{0, 0, 0};

        RayCallback(const Impl* i, uint32_t m, QueryTriggers t, const btVector3& f, const btVector3& e)
            : impl(i), mask(m), triggers(t), from(f), to(e) {
            m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const int kind = obj->getUserIndex();
            if (kind == kKindTrigger) {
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
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            const int si = impl->ShapeOfPoint(r.m_collisionObject, child);
            if (si < 0) return m_closestHitFraction;
            const ShapeSlot& s = impl->shapes[size_t(si)];
            if (!impl->ShapeQueryable(s, mask, triggers)) return m_closestHitFraction;
            if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
            if (r.m_hitFraction <= btScalar(1e-6)) {
                // GJK reports fraction 0 for rays that begin inside a shape; those are not hits.
                Vector3 pos;
                Quaternion rot;
                impl->ShapeWorldPose(s, &pos, &rot);
                if (SphereOverlapsShape(FromBt(from), 0.0f, s.desc, pos, rot)) return m_closestHitFraction;
            }
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            shape = si;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    };
};

// ---- world --------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const Vector3& g) {
    _impl->world.setGravity(ToBt(g));
    for (auto& b : _impl->bodies)
        if (b.alive && b.desc.useGravity) b.rb->setGravity(ToBt(g));
}
Vector3 PhysicsWorld::Gravity() const { return FromBt(_impl->world.getGravity()); }
LayerMatrix& PhysicsWorld::Layers() { return _impl->layers; }
const LayerMatrix& PhysicsWorld::Layers() const { return _impl->layers; }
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

const std::vector<ContactEvent>& PhysicsWorld::Events() const { return _impl->events; }

// ---- bodies -------------------------------------------------------------------------------------

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    Impl& w = *_impl;
    const uint32_t i = Impl::Allocate(w.bodies, w.freeBodies);
    Impl::BodySlot& b = w.bodies[i];
    b.desc = desc;
    b.desc.layer = std::clamp(desc.layer, 0, LayerMatrix::kLayerCount - 1);
    if (!(b.desc.mass > 0) || !std::isfinite(b.desc.mass)) b.desc.mass = 1.0f;
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &w.placeholder);
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserIndex(kKindBody);
    b.rb->setUserIndex2(-1);
    b.rb->setUserIndex3(int(i));
    btTransform t;
    t.setIdentity();
    t.setOrigin(ToBt(desc.position));
    t.setRotation(ToBt(glm::normalize(desc.rotation)));
    b.rb->setWorldTransform(t);
    b.rb->setInterpolationWorldTransform(t);
    b.rb->setDamping(BulletDamping(desc.linearDamping), BulletDamping(desc.angularDamping));
    b.rb->setFriction(0.6f);
    b.rb->setRollingFriction(0.0f);
    b.shapes.clear();
    b.children.clear();
    b.joints.clear();
    b.inWorld = false;
    b.com = btVector3(0, 0, 0);
    w.RebuildBody(i);
    if (desc.type == BodyType::Dynamic) {
        b.rb->setLinearVelocity(ToBt(desc.velocity));
        b.rb->setAngularVelocity(ToBt(desc.angularVelocity));
    }
    ++w.bodyCount;
    w.assembliesStale = true;
    return w.BodyIdOf(i);
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& w = *_impl;
    Impl::BodySlot* b = w.Body(id);
    if (!b) return;
    const uint32_t index = IndexOf(id.value);
    while (!b->joints.empty()) {
        const uint32_t j = b->joints.back();
        DestroyJoint(JointId{Pack(j, w.joints[j].gen)});
    }
    for (uint32_t si : b->shapes) {
        Impl::ShapeSlot& s = w.shapes[si];
        w.DropPairsOf(w.ShapeIdOf(si).value);
        w.RemoveTrigger(s);
        s.trigger.reset();
        s.shape.reset();
        s.alive = false;
        w.freeShapes.push_back(si);
    }
    b->shapes.clear();
    b->children.clear();
    w.RemoveBodyFromWorld(*b);
    b->rb.reset();
    b->compound.reset();
    b->alive = false;
    w.freeBodies.push_back(index);
    --w.bodyCount;
    w.assembliesStale = true;
}

bool PhysicsWorld::IsAlive(BodyId body) const { return _impl->Body(body) != nullptr; }
int PhysicsWorld::BodyCount() const { return _impl->bodyCount; }

ShapeId PhysicsWorld::AddShape(BodyId body, const ShapeDesc& desc) {
    Impl& w = *_impl;
    if (!w.Body(body) || !ValidShape(desc)) return {};
    const uint32_t bi = IndexOf(body.value);
    const uint32_t si = Impl::Allocate(w.shapes, w.freeShapes);
    Impl::ShapeSlot& s = w.shapes[si];
    s.desc = desc;
    s.desc.rotation = glm::normalize(desc.rotation);
    s.enabled = true;
    s.body = bi;
    s.shape = MakeShape(s.desc);
    s.keep = s.shape->getContactBreakingThreshold(gContactBreakingThreshold);
    s.local.setIdentity();
    s.local.setOrigin(ToBt(s.desc.center));
    s.local.setRotation(ToBt(s.desc.rotation));
    s.triggerInWorld = false;
    w.bodies[bi].shapes.push_back(si);
    if (s.desc.isTrigger) {
        s.trigger = std::make_unique<btCollisionObject>();
        s.trigger->setCollisionShape(s.shape.get());
        s.trigger->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        s.trigger->forceActivationState(DISABLE_DEACTIVATION);
        s.trigger->setUserIndex(kKindTrigger);
        s.trigger->setUserIndex2(int(si));
        s.trigger->setUserIndex3(int(bi));
        w.SyncTrigger(si);
    } else {
        w.RebuildBody(bi);
    }
    return w.ShapeIdOf(si);
}

void PhysicsWorld::RemoveShape(ShapeId id) {
    Impl& w = *_impl;
    Impl::ShapeSlot* s = w.Shape(id);
    if (!s) return;
    const uint32_t si = IndexOf(id.value);
    const uint32_t bi = s->body;
    w.DropPairsOf(id.value);
    std::erase(w.bodies[bi].shapes, si);
    const bool solid = !s->desc.isTrigger;
    w.RemoveTrigger(*s);
    if (solid) {
        s->alive = false;  // excluded from the rebuild below
        w.RebuildBody(bi);
    }
    s->trigger.reset();
    s->shape.reset();
    s->alive = false;
    w.freeShapes.push_back(si);
}

bool PhysicsWorld::IsAlive(ShapeId shape) const { return _impl->Shape(shape) != nullptr; }

void PhysicsWorld::SetShapeEnabled(ShapeId id, bool enabled) {
    Impl& w = *_impl;
    Impl::ShapeSlot* s = w.Shape(id);
    if (!s || s->enabled == enabled) return;
    s->enabled = enabled;
    if (!enabled) w.DropPairsOf(id.value);
    if (s->desc.isTrigger)
        w.SyncTrigger(IndexOf(id.value));
    else
        w.RebuildBody(s->body);
}

void PhysicsWorld::SetShapeLayer(ShapeId id, int layer) {
    Impl& w = *_impl;
    Impl::ShapeSlot* s = w.Shape(id);
    if (!s || layer < 0 || layer >= LayerMatrix::kLayerCount || s->desc.layer == layer) return;
    s->desc.layer = layer;
    if (s->desc.isTrigger && s->triggerInWorld) {
        w.DropPairsOf(id.value);
        w.RemoveTrigger(*s);
        w.SyncTrigger(IndexOf(id.value));
    }
}

BodyId PhysicsWorld::ShapeBody(ShapeId id) const {
    const Impl::ShapeSlot* s = _impl->Shape(id);
    return s ? _impl->BodyIdOf(s->body) : BodyId{};
}
void* PhysicsWorld::ShapeUser(ShapeId id) const {
    const Impl::ShapeSlot* s = _impl->Shape(id);
    return s ? s->desc.user : nullptr;
}
int PhysicsWorld::ShapeLayer(ShapeId id) const {
    const Impl::ShapeSlot* s = _impl->Shape(id);
    return s ? s->desc.layer : -1;
}
bool PhysicsWorld::IsTrigger(ShapeId id) const {
    const Impl::ShapeSlot* s = _impl->Shape(id);
    return s && s->desc.isTrigger;
}

void PhysicsWorld::SetType(BodyId id, BodyType type) {
    Impl& w = *_impl;
    Impl::BodySlot* b = w.Body(id);
    if (!b || b->desc.type == type) return;
    const bool reshape = (b->desc.type == BodyType::Dynamic) != (type == BodyType::Dynamic);
    b->desc.type = type;
    w.RemoveBodyFromWorld(*b);
    // The pair list still names this body's shapes; a new type changes which pairs report, so
    // contacts start afresh (a body turned dynamic on the ground reports its first contact).
    for (uint32_t si : b->children) w.DropPairsOf(w.ShapeIdOf(si).value);
    if (reshape) {
        w.RebuildBody(IndexOf(id.value));  // dynamic bodies hold their shapes in a compound
    } else {
        w.ApplyType(*b);
        w.AddBodyToWorld(*b);
    }
    // A body handed to physics starts at rest: a kinematic body's velocity comes from its last
    // move, and a teleport (a pooled object placed anew) would otherwise fling it.
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
}
BodyType PhysicsWorld::Type(BodyId id) const {
    const Impl::BodySlot* b = _impl->Body(id);
    return b ? b->desc.type : BodyType::Static;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    Impl::BodySlot* b = _impl->Body(id);
    if (!b || !(mass > 0) || !std::isfinite(mass)) return;
    b->desc.mass = mass;
    if (b->desc.type == BodyType::Dynamic) _impl->ApplyType(*b);
}
float PhysicsWorld::Mass(BodyId id) const {
    const Impl::BodySlot* b = _impl->Body(id);
    return b ? b->desc.mass : 0.0f;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    Impl::BodySlot* b = _impl->Body(id);
    if (!b || b->desc.useGravity == useGravity) return;
    b->desc.useGravity = useGravity;
    _impl->ApplyType(*b);
    if (b->desc.type == BodyType::Dynamic) b->rb->activate(true);
}
bool PhysicsWorld::UseGravity(BodyId id) const {
    const Impl::BodySlot* b = _impl->Body(id);
    return b && b->desc.useGravity;
}

void PhysicsWorld::SetDetectCollisions(BodyId id, bool detect) {
    Impl& w = *_impl;
    Impl::BodySlot* b = w.Body(id);
    if (!b || b->desc.detectCollisions == detect) return;
    b->desc.detectCollisions = detect;
    if (!detect)
        for (uint32_t si : b->shapes) w.DropPairsOf(w.ShapeIdOf(si).value);
    w.RemoveBodyFromWorld(*b);
    w.AddBodyToWorld(*b);
    for (uint32_t si : b->shapes) w.SyncTrigger(si);
}
bool PhysicsWorld::DetectCollisions(BodyId id) const {
    const Impl::BodySlot* b = _impl->Body(id);
    return b && b->desc.detectCollisions;
}

void PhysicsWorld::SetBodyLayer(BodyId id, int layer) {
    Impl& w = *_impl;
    Impl::BodySlot* b = w.Body(id);
    if (!b || layer < 0 || layer >= LayerMatrix::kLayerCount || b->desc.layer == layer) return;
    b->desc.layer = layer;
    w.RemoveBodyFromWorld(*b);
    w.AddBodyToWorld(*b);
}

void PhysicsWorld::SetDamping(BodyId id, float linear, float angular) {
    Impl::BodySlot* b = _impl->Body(id);
    if (!b) return;
    b->desc.linearDamping = linear;
    b->desc.angularDamping = angular;
    b->rb->setDamping(BulletDamping(linear), BulletDamping(angular));
}

void* PhysicsWorld::BodyUser(BodyId id) const {
    const Impl::BodySlot* b = _impl->Body(id);
    return b ? b->desc.user : nullptr;
}

void PhysicsWorld::SetPose(BodyId id, const Vector3& position, const Quaternion& rotation) {
    Impl::BodySlot* b = _impl->Body(id);
    if (!b || !Finite(position)) return;
    btTransform t;
    t.setOrigin(ToBt(position));
    t.setRotation(ToBt(glm::normalize(rotation)));
    t = b->ToRb(t);
    b->rb->setWorldTransform(t);
    b->rb->setInterpolationWorldTransform(t);
    if (b->inWorld) _impl->world.updateSingleAabb(b->rb.get());
    if (b->desc.type == BodyType::Dynamic) b->rb->activate(true);
}

void PhysicsWorld::MoveKinematic(BodyId id, const Vector3& position, const Quaternion& rotation) {
    Impl::BodySlot* b = _impl->Body(id);
    if (!b || !Finite(position)) return;
    if (b->desc.type != BodyType::Kinematic) {
        SetPose(id, position, rotation);
        return;
    }
    // Bullet derives a kinematic body's velocity from its interpolation transform (last step's
    // pose) to the world transform when it steps, so only the target is set here.
    btTransform t;
    t.setOrigin(ToBt(position));
    t.setRotation(ToBt(glm::normalize(rotation)));
    b->rb->setWorldTransform(b->ToRb(t));
}

Vector3 PhysicsWorld::Position(BodyId id) const {
    const Impl::BodySlot* b = _impl->Body(id);
    return b ? FromBt(b->Pose().getOrigin()) : Vector3(0.0f);
}
Quaternion PhysicsWorld::Rotation(BodyId id) const {
    const Impl::BodySlot* b = _impl->Body(id);
    return b ? FromBt(b->rb->getWorldTransform().getRotation()) : math::Identity();  // COM shift has no turn
}

void PhysicsWorld::SetVelocity(BodyId id, const Vector3& v) {
    Impl::BodySlot* b = _impl->Body(id);
    if (!b || b->desc.type != BodyType::Dynamic || !Finite(v)) return;
    b->rb->setLinearVelocity(ToBt(v));
    b->rb->activate(true);
}
Vector3 PhysicsWorld::Velocity(BodyId id) const {
    const Impl::BodySlot* b = _impl->Body(id);
    return b ? FromBt(b->rb->getLinearVelocity()) : Vector3(0.0f);
}
void PhysicsWorld::SetAngularVelocity(BodyId id, const Vector3& av) {
    Impl::BodySlot* b = _impl->Body(id);
    if (!b || b->desc.type != BodyType::Dynamic || !Finite(av)) return;
    b->rb->setAngularVelocity(ToBt(av));
    b->rb->activate(true);
}
Vector3 PhysicsWorld::AngularVelocity(BodyId id) const {
    const Impl::BodySlot* b = _impl->Body(id);
    return b ? FromBt(b->rb->getAngularVelocity()) : Vector3(0.0f);
}
void PhysicsWorld::WakeUp(BodyId id) {
    Impl::BodySlot* b = _impl->Body(id);
    if (b && b->desc.type == BodyType::Dynamic) b->rb->activate(true);
}
void PhysicsWorld::Sleep(BodyId id) {
    Impl::BodySlot* b = _impl->Body(id);
    if (!b || b->desc.type != BodyType::Dynamic) return;
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    b->rb->setActivationState(ISLAND_SLEEPING);
}
bool PhysicsWorld::IsSleeping(BodyId id) const {
    const Impl::BodySlot* b = _impl->Body(id);
    return b && b->desc.type == BodyType::Dynamic && !b->rb->isActive();
}

// ---- joints -------------------------------------------------------------------------------------

namespace {

// Frame of the joint in the parent body such that both frames coincide in the world right now.
btTransform FrameInParent(const btTransform& worldChild, const btTransform& frameChild, const btRigidBody& parent) {
    return parent.getWorldTransform().inverse() * (worldChild * frameChild);
}

}  // namespace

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
    const uint32_t ji = Impl::Allocate(w.joints, w.freeJoints);
    Impl::JointSlot& j = w.joints[ji];
    j.a = IndexOf(a.value);
    j.b = bb ? int(IndexOf(b.value)) : -1;
    j.frameA = frameA;
    j.frameB = frameP;
    j.constraint = std::move(c);
    w.world.addConstraint(j.constraint.get(), true);
    ba->joints.push_back(ji);
    if (bb) bb->joints.push_back(ji);
    ba->rb->activate(true);
    w.assembliesStale = true;
    return JointId{Pack(ji, j.gen)};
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
        const float lo = std::min(d.min, d.max) * math::kDeg2Rad, hi = std::max(d.min, d.max) * math::kDeg2Rad;
        c->setLimit(lo, hi);
    }
    const uint32_t ji = Impl::Allocate(w.joints, w.freeJoints);
    Impl::JointSlot& j = w.joints[ji];
    j.a = IndexOf(a.value);
    j.b = bb ? int(IndexOf(b.value)) : -1;
    j.frameA = frameA;
    j.frameB = frameP;
    j.constraint = std::move(c);
    w.world.addConstraint(j.constraint.get(), true);
    ba->joints.push_back(ji);
    if (bb) bb->joints.push_back(ji);
    ba->rb->activate(true);
    w.assembliesStale = true;
    return JointId{Pack(ji, j.gen)};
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

bool PhysicsWorld::IsAlive(JointId joint) const { return _impl->Joint(joint) != nullptr; }

void PhysicsWorld::JointAnchors(JointId id, Vector3* onA, Vector3* onB) const {
    Impl& w = *_impl;
    Impl::JointSlot* j = w.Joint(id);
    if (!j) {
        if (onA) *onA = Vector3(0.0f);
        if (onB) *onB = Vector3(0.0f);
        return;
    }
    const btVector3 a = w.bodies[j->a].rb->getWorldTransform() * j->frameA.getOrigin();
    const btVector3 b = j->b >= 0 ? w.bodies[size_t(j->b)].rb->getWorldTransform() * j->frameB.getOrigin()
                                  : btTypedConstraint::getFixedBody().getWorldTransform() * j->frameB.getOrigin();
    if (onA) *onA = FromBt(a);
    if (onB) *onB = FromBt(b);
}

// ---- queries ------------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t mask,
                           RayHit* hit, QueryTriggers triggers) const {
    const float len = glm::length(direction);
    if (!(len > 1e-9f) || !Finite(origin) || !(maxDistance > 0)) return false;
    const float dist = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    return Linecast(origin, origin + direction / len * dist, mask, hit, triggers);
}

bool PhysicsWorld::Linecast(const Vector3& from, const Vector3& to, uint32_t mask, RayHit* hit,
                            QueryTriggers triggers) const {
    if (!Finite(from) || !Finite(to) || from == to || mask == 0) return false;
    const Impl& w = *_impl;
    Impl::RayCallback cb(&w, mask, triggers, ToBt(from), ToBt(to));
    w.world.rayTest(cb.from, cb.to, cb);
    if (cb.shape < 0) return false;
    if (hit) {
        const btVector3 p = cb.from.lerp(cb.to, cb.m_closestHitFraction);
        hit->point = FromBt(p);
        hit->normal = glm::normalize(FromBt(cb.normal));
        hit->distance = glm::length(to - from) * float(cb.m_closestHitFraction);
        hit->shape = w.ShapeIdOf(uint32_t(cb.shape));
        hit->body = w.BodyIdOf(w.shapes[size_t(cb.shape)].body);
        hit->user = w.shapes[size_t(cb.shape)].desc.user;
    }
    return true;
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, uint32_t mask, ShapeId* out, int capacity,
                                QueryTriggers triggers) const {
    if (!out || capacity <= 0) return 0;
    struct Ctx {
        ShapeId* out;
        int capacity;
        int count;
    } ctx{out, capacity, 0};
    return OverlapSphere(center, radius, mask, triggers, [](void* c, ShapeId shape, void*) {
        auto& x = *static_cast<Ctx*>(c);
        x.out[x.count++] = shape;
        return x.count < x.capacity;
    }, &ctx);
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, uint32_t mask, QueryTriggers triggers,
                                OverlapVisitor visit, void* context) const {
    const Impl& w = *_impl;
    if (!visit || !(radius >= 0) || !Finite(center)) return 0;
    const btVector3 c = ToBt(center);
    const btVector3 r(radius, radius, radius);
    int count = 0;
    for (uint32_t i = 1; i < w.shapes.size(); ++i) {
        const Impl::ShapeSlot& s = w.shapes[i];
        if (!w.ShapeQueryable(s, mask, triggers)) continue;
        // Cheap reject on the broadphase box of the object carrying the shape.
        const btCollisionObject* obj = s.desc.isTrigger ? s.trigger.get() : w.bodies[s.body].rb.get();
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
