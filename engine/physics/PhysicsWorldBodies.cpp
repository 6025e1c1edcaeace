// Bodies: creation and removal, type and mass, pose and velocity, and the compound that holds a
// body's solid shapes.
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine::physics {

using namespace world_detail;

namespace {

// Keeps each rigid body's Bullet object in step with the description and shape list in its slot.
// Outside callers name bodies by id, and an id that no longer resolves makes setters do nothing
// and getters return a default. Bullet places a body at its centre of mass while callers work with
// the body origin, so poses pass through the slot's com offset in both directions. Changes to
// shape layout go through RebuildBody, which takes the body out of the world, swaps the shape,
// applies type and mass, then adds it back. Layer and detection changes also re-add the body,
// because its collision filter is handed over at that moment.
btScalar Volume(const ShapeDesc& d) {
    constexpr btScalar kPi = btScalar(3.14159265);
    switch (d.type) {
        case ShapeType::Box:
            return d.size.x * d.size.y * d.size.z;
        case ShapeType::Sphere:
            return btScalar(4) / 3 * kPi * d.radius * d.radius * d.radius;
        case ShapeType::Capsule: {
            // Height counts both round caps, so the cylinder part is what remains after two radii.
            // Height 2 and radius 0.5 leave a cylinder of 1 and a volume of about 0.785 + 0.524 =
            // 1.309. A height below two radii counts as a plain sphere.
            const btScalar cyl = std::max(0.0f, d.height - 2 * d.radius);
            return kPi * d.radius * d.radius * cyl + btScalar(4) / 3 * kPi * d.radius * d.radius * d.radius;
        }
    }
    return 0;
}

}  // namespace

// Zero group and mask keep a body without solid shapes, or with detection off, from colliding,
// though it stays in the world. Otherwise the layer number becomes a single bit, so layer 3 gives
// group 8. The shift relies on the layer being in range, which CreateBody ensures by clamping and
// SetBodyLayer by refusing.
void PhysicsWorld::Impl::BodyFilter(const BodySlot& b, int* group, int* mask) const {
    if (!b.desc.detectCollisions || !BodyHasSolid(b)) {
        *group = 0;
        *mask = 0;
        return;
    }
    *group = int(1u << b.desc.layer);
    *mask = int(layers.CollisionMask(b.desc.layer));
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodySlot& b) {
    // The inWorld flag makes removing and adding repeatable, so callers need not know the current
    // state.
    if (!b.inWorld) return;
    world.removeRigidBody(b.rb.get());
    b.inWorld = false;
}
void PhysicsWorld::Impl::AddBodyToWorld(BodySlot& b) {
    if (b.inWorld) return;
    int group = 0, mask = 0;
    // The filter is worked out afresh on every add, which is why a changed layer or detection flag
    // takes effect through a remove and add.
    BodyFilter(b, &group, &mask);
    world.addRigidBody(b.rb.get(), group, mask);
    b.inWorld = true;
    // addRigidBody resets gravity from the world unless this flag is set.
    if (!b.desc.useGravity) b.rb->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::RebuildBody(uint32_t bodyIndex) {
    BodySlot& b = bodies[bodyIndex];
    RemoveBodyFromWorld(b);
    // The owner's pose must be read while com still matches the Bullet transform; after com
    // changes, Pose() would give a shifted origin.
    const btTransform pose = b.Pose();
    const btVector3 oldCom = b.com;
    b.children.clear();
    btVector3 weighted(0, 0, 0);
    btScalar volume = 0;
    for (uint32_t si : b.shapes) {
        ShapeSlot& s = shapes[si];
        if (s.desc.isTrigger || !s.enabled) continue;
        b.children.push_back(si);
        // Volume serves as weight, as if all shapes had the same density. A volume of 1 at x = 0
        // and one of 3 at x = 4 put the centre at 12 / 4 = 3.
        const btScalar v = Volume(s.desc);
        weighted += s.local.getOrigin() * v;
        volume += v;
    }
    b.com = volume > 0 ? weighted / volume : btVector3(0, 0, 0);
    // A static or kinematic body with one unrotated shape uses that shape itself: a compound
    // around it would only add a level of dispatch to every pair it takes part in. Dynamic
    // bodies keep the compound, whose per-child bounds test decides when their contacts start
    // (and so the approach speed the first contact reports).
    const bool single = b.desc.type != BodyType::Dynamic && b.children.size() == 1 &&
                        shapes[b.children[0]].local.getRotation() == btQuaternion::getIdentity();
    // The bare shape has no offset of its own, so the body frame has to sit exactly on the shape's
    // origin, even if the shape has no volume.
    if (single) b.com = shapes[b.children[0]].local.getOrigin();
    std::unique_ptr<btCompoundShape> compound;
    if (!single && !b.children.empty()) {
        compound = std::make_unique<btCompoundShape>(false, int(b.children.size()));
        // Children are stored relative to the centre of mass: with com at x = 3, a shape at x = 4
        // becomes a child at x = 1. They are added in the order of b.children, because
        // ShapeOfPoint turns a compound child index back into a shape slot through that list.
        const btTransform toCom(btQuaternion::getIdentity(), -b.com);
        for (uint32_t si : b.children)
            compound->addChildShape(toCom * shapes[si].local, shapes[si].shape.get());
    }
    // ToRb now uses the new com, so the owner's pose comes out the same although the Bullet
    // transform may move.
    b.rb->setWorldTransform(b.ToRb(pose));
    // Matching the interpolation transform keeps a shift of the centre from being read as motion
    // of a kinematic body.
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    if (oldCom != b.com) ShiftJointFrames(bodyIndex, oldCom - b.com);
    btCollisionShape* shape = &placeholder;
    if (single) shape = shapes[b.children[0]].shape.get();
    if (compound) shape = compound.get();
    // The body gets its new shape before the next line frees the old compound, so it never points
    // at a deleted one. ApplyType follows both, since it takes the inertia from b.compound.
    b.rb->setCollisionShape(shape);
    b.compound = std::move(compound);
    ApplyType(b);
    AddBodyToWorld(b);
}

// Brings flags, mass, activation and gravity in line with the description. It can run on a body
// that is in the world, as SetMass and SetUseGravity do, and it wakes a dynamic body.
void PhysicsWorld::Impl::ApplyType(BodySlot& b) {
    btRigidBody& rb = *b.rb;
    // Both type bits are cleared first so that nothing of the previous type survives the switch.
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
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
            // A kinematic body must never fall asleep, or Bullet would stop following its moves.
            rb.forceActivationState(DISABLE_DEACTIVATION);
            break;
        case BodyType::Dynamic: {
            rb.setCollisionFlags(flags);
            btVector3 inertia(0, 0, 0);
            if (b.compound) {
                b.compound->calculateLocalInertia(b.desc.mass, inertia);
            } else {
                // Without solid shapes there is no compound to ask, yet zero inertia would stop
                // the body from turning at all. A mass of 10 gives 0.04 on each axis.
                const btScalar i = btScalar(0.4) * b.desc.mass * btScalar(0.01);
                inertia = btVector3(i, i, i);
            }
            rb.setMassProps(b.desc.mass, inertia);
            // Forcing is needed because setActivationState leaves DISABLE_DEACTIVATION in place,
            // and a body that was kinematic still has it.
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
    // Bullet stores gravity as a force, acceleration times mass, so this has to come after
    // setMassProps.
    rb.setGravity(b.desc.useGravity ? world.getGravity() : btVector3(0, 0, 0));
}

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    Impl& w = *_impl;
    const uint32_t i = Impl::Allocate(w.bodies, w.freeBodies);
    Impl::BodySlot& b = w.bodies[i];
    b.desc = desc;
    // An out-of-range layer is clamped here, whereas SetBodyLayer ignores one.
    b.desc.layer = std::clamp(desc.layer, 0, LayerMatrix::kLayerCount - 1);
    // The negated comparison also catches NaN, so zero, negative, NaN and infinite masses all
    // become 1.
    if (!(b.desc.mass > 0) || !std::isfinite(b.desc.mass)) b.desc.mass = 1.0f;
    // Mass 0 and the placeholder shape only get the object built; RebuildBody below sets the real
    // type and mass, and keeps the placeholder until the body has a solid shape.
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
    // Starting velocities apply to dynamic bodies only; ApplyType has just zeroed those of a
    // static one.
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
    // Joints go first, while the rigid body their constraints refer to still exists. The loop ends
    // only because DestroyJoint takes each joint off this list.
    while (!b->joints.empty()) {
        const uint32_t j = b->joints.back();
        DestroyJoint(JointId{Pack(j, w.joints[j].gen)});
    }
    for (uint32_t si : b->shapes) {
        Impl::ShapeSlot& s = w.shapes[si];
        // Pairs are dropped before the slot is freed, so no exit event is sent for a destroyed
        // shape and a later user of the slot inherits no contact.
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

bool PhysicsWorld::IsAlive(BodyId body) const {
    return _impl->Body(body) != nullptr;
}
int PhysicsWorld::BodyCount() const {
    return _impl->bodyCount;
}

void PhysicsWorld::SetTypeAndDetectCollisions(BodyId id, BodyType type, bool detect) {
    Impl& w = *_impl;
    Impl::BodySlot* b = w.Body(id);
    if (!b) return;
    // When at most one of the two values changes, the single setters do the work, and the one
    // without a change returns at once.
    if (b->desc.type == type || b->desc.detectCollisions == detect) {
        SetType(id, type);
        SetDetectCollisions(id, detect);
        return;
    }
    // The flag is stored before SetType so that one removal and re-add covers both changes.
    b->desc.detectCollisions = detect;
    if (!detect)
        for (uint32_t si : b->shapes) w.DropPairsOf(w.ShapeIdOf(si).value);
    SetType(id, type);  // takes the body out and puts it back with the new filter
    for (uint32_t si : b->shapes) w.SyncTrigger(si);
}

void PhysicsWorld::SetType(BodyId id, BodyType type) {
    Impl& w = *_impl;
    Impl::BodySlot* b = w.Body(id);
    if (!b || b->desc.type == type) return;
    // Only a change into or out of Dynamic can alter the shape layout; static and kinematic bodies
    // share the same rule for using a single shape directly.
    const bool reshape = (b->desc.type == BodyType::Dynamic) != (type == BodyType::Dynamic);
    b->desc.type = type;
    // Bullet sorts a body into its list of moving bodies when it is added, so the type has to
    // change while the body is out.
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
    // Static and kinematic bodies keep mass 0 in Bullet; the stored value takes effect once they
    // turn dynamic.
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
    // Triggers are collision objects of their own, so re-adding the rigid body does not update
    // them.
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
    // The slot keeps the caller's rates and Bullet gets converted ones: a rate of 1 per second
    // becomes 1 - e^-1, about 0.632.
    b->rb->setDamping(BulletDamping(linear), BulletDamping(angular));
}

void* PhysicsWorld::BodyUser(BodyId id) const {
    const Impl::BodySlot* b = _impl->Body(id);
    return b ? b->desc.user : nullptr;
}

// Teleports the body: a dynamic one keeps its velocity and is woken, and a non-finite position is
// ignored.
void PhysicsWorld::SetPose(BodyId id, const Vector3& position, const Quaternion& rotation) {
    Impl::BodySlot* b = _impl->Body(id);
    if (!b || !Finite(position)) return;
    btTransform t;
    t.setOrigin(ToBt(position));
    t.setRotation(ToBt(glm::normalize(rotation)));
    t = b->ToRb(t);
    b->rb->setWorldTransform(t);
    // Setting both transforms keeps a kinematic body from gaining velocity out of the jump.
    b->rb->setInterpolationWorldTransform(t);
    // Refreshes the broadphase box at once, so it is not left at the old place until the next
    // step.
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
    // The interpolation transform stays behind on purpose: a target 0.1 m away in a step of 0.02 s
    // yields 5 m/s. With several calls before a step, the last target counts.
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
    // Other types are refused because a kinematic body's velocity follows from its moves and a
    // static one has none. Non-finite values never reach the solver.
    if (!b || b->desc.type != BodyType::Dynamic || !Finite(v)) return;
    b->rb->setLinearVelocity(ToBt(v));
    b->rb->activate(true);
}
// This is the velocity of the centre of mass, which differs from that of the body origin when the
// body spins and com is not zero.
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
    // Velocities are cleared so that the body does not resume its old motion when woken.
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    b->rb->setActivationState(ISLAND_SLEEPING);
}
bool PhysicsWorld::IsSleeping(BodyId id) const {
    const Impl::BodySlot* b = _impl->Body(id);
    // The type test matters because ApplyType also puts static bodies in the sleeping state, and
    // those should not be reported.
    return b && b->desc.type == BodyType::Dynamic && !b->rb->isActive();
}

}  // namespace engine::physics
