// State shared by the files that make up PhysicsWorld (private to them): the slots of bodies,
// shapes and joints, the Bullet world, the pair table, and the helpers each part uses.
//   PhysicsWorld.cpp          the world: set-up, layers, Step
//   PhysicsWorldBodies.cpp    bodies: creation, type, mass, pose and velocity, the solid compound
//   PhysicsWorldShapes.cpp    shapes on bodies
//   PhysicsWorldJoints.cpp    joints and the joint-linked groups the filters use
//   PhysicsWorldContacts.cpp  contact bookkeeping: manifolds into the pair table, enter/exit events
//   PhysicsWorldTriggers.cpp  trigger objects and their overlap test
//   PhysicsWorldQueries.cpp   raycasts and sphere overlaps
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/physics/PairTable.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::physics {

namespace world_detail {

// userIndex of every collision object says what it is; userIndex2 is the shape slot (triggers),
// userIndex3 the body slot (both), so the filters can tell siblings apart without lookups.
constexpr int kKindBody = 1;
constexpr int kKindTrigger = 2;

// A point counts as touching within this distance; Bullet keeps points up to its breaking
// threshold (about 2 cm) which is what holds a touching pair together until it really parts.
constexpr btScalar kTouchDistance = btScalar(0.005);
constexpr float kBroadphaseMargin = 0.5f;  // metres (see the Impl constructor)

inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}

inline bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline uint64_t Pack(uint32_t index, uint32_t gen) {
    return (uint64_t(gen) << 32) | index;
}
inline uint32_t IndexOf(uint64_t v) {
    return uint32_t(v & 0xffffffffu);
}
inline uint32_t GenOf(uint64_t v) {
    return uint32_t(v >> 32);
}

// Bullet's damping d scales a velocity by (1 - d)^dt and stops at d = 1; drag here is a rate k
// (1/s) that scales it by e^(-k dt), so a drag of 7 really halves a speed in a tenth of a second.
inline btScalar BulletDamping(float perSecond) {
    return perSecond > 0 && std::isfinite(perSecond) ? btScalar(1) - btExp(btScalar(-perSecond))
                                                     : btScalar(0);
}

}  // namespace world_detail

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
        btTransform Pose() const {
            return rb->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -com);
        }
        btTransform ToRb(const btTransform& pose) const {
            return pose * btTransform(btQuaternion::getIdentity(), com);
        }
    };
    struct JointSlot {
        uint32_t gen = 0;
        bool alive = false;
        std::unique_ptr<btTypedConstraint> constraint;
        uint32_t a = 0;
        int b = -1;                  // -1: fixed to the world
        btTransform frameA, frameB;  // in body a, and in the connected body (or the world)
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
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);
    // True when the pair's collision algorithm holds a contact point from an earlier step.
    bool PairHasPoints(const btBroadphasePair& pair);

    // Filters broadphase pairs: layer groups, never two shapes of one body, and no solid pair
    // unless one side can move under physics (static/kinematic pairs need no narrowphase).
    struct Filter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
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
    btManifoldArray manifoldScratch;  // a pair's manifolds, looked at in the near callback
    std::vector<std::pair<btVector3, btVector3>> preStepVelocity;  // per body slot: linear, angular

    Impl();
    ~Impl();

    // ---- slot lookup (PhysicsWorld.cpp) ---------------------------------------------------------
    BodySlot* Body(BodyId id) {
        const uint32_t i = world_detail::IndexOf(id.value);
        if (i == 0 || i >= bodies.size() || !bodies[i].alive ||
            bodies[i].gen != world_detail::GenOf(id.value))
            return nullptr;
        return &bodies[i];
    }
    const BodySlot* Body(BodyId id) const { return const_cast<Impl*>(this)->Body(id); }
    ShapeSlot* Shape(ShapeId id) {
        const uint32_t i = world_detail::IndexOf(id.value);
        if (i == 0 || i >= shapes.size() || !shapes[i].alive ||
            shapes[i].gen != world_detail::GenOf(id.value))
            return nullptr;
        return &shapes[i];
    }
    const ShapeSlot* Shape(ShapeId id) const { return const_cast<Impl*>(this)->Shape(id); }
    JointSlot* Joint(JointId id) {
        const uint32_t i = world_detail::IndexOf(id.value);
        if (i == 0 || i >= joints.size() || !joints[i].alive ||
            joints[i].gen != world_detail::GenOf(id.value))
            return nullptr;
        return &joints[i];
    }
    BodyId BodyIdOf(uint32_t i) const { return BodyId{world_detail::Pack(i, bodies[i].gen)}; }
    ShapeId ShapeIdOf(uint32_t i) const { return ShapeId{world_detail::Pack(i, shapes[i].gen)}; }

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

    btTransform ShapeWorld(uint32_t si) const { return bodies[shapes[si].body].Pose() * shapes[si].local; }
    // The pose of a shape's body (origin and turn; the centre-of-mass shift has no turn, so the
    // rotation is the Bullet body's own).
    void ShapeWorldPose(const ShapeSlot& s, Vector3* pos, Quaternion* rot) const {
        const BodySlot& b = bodies[s.body];
        const btTransform& t = b.rb->getWorldTransform();
        *pos = world_detail::FromBt(t(-b.com));
        *rot = world_detail::FromBt(t.getRotation());
    }

    // ---- bodies (PhysicsWorldBodies.cpp) --------------------------------------------------------
    bool BodyHasSolid(const BodySlot& b) const { return !b.children.empty(); }
    void BodyFilter(const BodySlot& b, int* group, int* mask) const;
    void RemoveBodyFromWorld(BodySlot& b);
    void AddBodyToWorld(BodySlot& b);
    // Rebuilds the compound of a body from its enabled solid shapes, then its mass properties.
    void RebuildBody(uint32_t bodyIndex);
    void ApplyType(BodySlot& b);

    // ---- joints (PhysicsWorldJoints.cpp) --------------------------------------------------------
    bool assembliesStale = true;
    // Groups the bodies that joints link (union-find over the live joints), lazily, after any
    // body or joint came or went.
    void UpdateAssemblies();
    // False only for a pair on "jointedOnly" layers whose bodies joints do not link. Objects that
    // are not ours (a query's probe) always pass.
    bool SameAssemblyIfNeeded(const btCollisionObject* a, const btCollisionObject* b);
    // Joint frames live in the centre-of-mass frames; when a body's centre moves by `delta`
    // (old - new, body frame) its frames move the other way so the joints stay where they were.
    void ShiftJointFrames(uint32_t bodyIndex, const btVector3& delta);
    // Takes a constraint between `child` (Bullet's second body) and `parent` (null: the world)
    // into a joint slot and the world.
    JointId AddJoint(BodyId child, BodyId parent, std::unique_ptr<btTypedConstraint> constraint,
                     const btTransform& frameChild, const btTransform& frameParent);

    // ---- triggers (PhysicsWorldTriggers.cpp) ----------------------------------------------------
    void RemoveTrigger(ShapeSlot& s);
    void SyncTrigger(uint32_t shapeIndex);
    void ObserveTrigger(const btCollisionObject* o0, const btCollisionObject* o1);
    // The shape slots a collision object stands for: a trigger its own, a body its solid shapes.
    std::span<const uint32_t> ShapesOf(const btCollisionObject* obj, const uint32_t& triggerSlot) const {
        if (obj->getUserIndex() == world_detail::kKindTrigger) return {&triggerSlot, 1};
        if (obj->getUserIndex() != world_detail::kKindBody) return {};
        return bodies[size_t(obj->getUserIndex3())].children;
    }

    // ---- contacts (PhysicsWorldContacts.cpp) ----------------------------------------------------
    // Forgets the pairs of a shape without an exit: the entry stays until the next sweep, which
    // removes it unless the pair is seen again (then it enters afresh).
    void DropPairsOf(uint64_t shapeValue);
    // Shape slot a contact point refers to on one side of a manifold.
    int ShapeOfPoint(const btCollisionObject* obj, int childIndex) const {
        const int kind = obj->getUserIndex();
        if (kind == world_detail::kKindTrigger) return obj->getUserIndex2();
        if (kind != world_detail::kKindBody) return -1;
        const BodySlot& b = bodies[size_t(obj->getUserIndex3())];
        if (b.children.empty()) return -1;
        if (childIndex < 0 || size_t(childIndex) >= b.children.size()) childIndex = 0;
        return int(b.children[size_t(childIndex)]);
    }
    // Records that shapes s0 and s1 have a point at `distance` this step (manifold m, point p;
    // -1 for trigger overlaps).
    void Observe(int s0, int s1, btScalar distance, int m, int p);
    void CollectEvents();
    void FillEventShapes(ContactEvent& e, uint64_t a, uint64_t b) const;
    void EmitEnter(PairEntry& ob);
    void EmitExit(const PairEntry& pair);

    // ---- queries (PhysicsWorldQueries.cpp) ------------------------------------------------------
    bool ShapeQueryable(const ShapeSlot& s, uint32_t mask, QueryTriggers triggers) const {
        if (!s.alive || !s.enabled) return false;
        if (s.desc.isTrigger && triggers == QueryTriggers::Ignore) return false;
        if (!((mask >> s.desc.layer) & 1u)) return false;
        return bodies[s.body].desc.detectCollisions;
    }
    struct RayCallback;  // the raycast's filter and nearest-hit keeper
};

}  // namespace engine::physics
