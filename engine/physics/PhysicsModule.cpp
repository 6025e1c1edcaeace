/*
 * Ties scene components to a physics world. Bodies, colliders and joints register here, and each
 * fixed step pushes moved transforms into the world, makes pending joints, steps, writes dynamic
 * poses back and then delivers contact events. A component is held by this module when its
 * _registeredWith equals the module's serial, which the register, unregister and rebuild calls
 * test first. A collider hangs on the nearest registered body at or above its object, or gets a
 * static body of its own, and changes between the two as bodies come and go. Changes to bodies or
 * colliders clear _syncedStampValid, so the next sync checks them all.
 */
#include "engine/physics/PhysicsModule.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Scene.h"

namespace engine::physics {

namespace {

uint32_t NextSerial() {
    static uint32_t serial = 0;
    // The first serial is 1, which leaves 0 to mean "not registered".
    return ++serial;
}

// Counts ancestors: a root gives 0, its grandchild 2. WriteBack orders bodies by this.
int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

// The comparison is exact, so the smallest difference counts as a move; the synced poses must
// therefore hold the very values the transform returns.
bool SamePose(const Vector3& p0, const Quaternion& q0, const Vector3& p1, const Quaternion& q1) {
    return p0 == p1 && q0 == q1;
}

// Goes through Collider* in both directions, as a void* must be cast back to the pointer type it
// was made from.
void* UserOf(Collider& c) {
    return static_cast<void*>(&c);
}
Collider* ColliderOf(void* user) {
    return static_cast<Collider*>(user);
}

}  // namespace

PhysicsModule::PhysicsModule() : _serial(NextSerial()) {}

// Walks from the collider's own object to the root. Bodies not registered here are passed over, so
// a collider below a disabled body joins one further up, or becomes static when null is returned.
Rigidbody* PhysicsModule::OwnerBody(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        Rigidbody* found = nullptr;
        t->gameObject().ForEachComponent<Rigidbody>([&](Rigidbody& rb) {
            // With several registered bodies on one object, the first one found is kept.
            if (!found && rb._registeredWith == _serial) found = &rb;
        });
        if (found) return found;
    }
    return nullptr;
}
PhysicsModule::~PhysicsModule() {
    // Components outlive a module only in tests that clear modules; they must not touch this one.
    for (Rigidbody* b : _bodies) b->_registeredWith = 0;
    for (Collider* c : _colliders) c->_registeredWith = 0;
    for (Joint* j : _joints) j->_registeredWith = 0;
}

PhysicsModule* PhysicsModule::Find() {
    return dynamic_cast<PhysicsModule*>(EngineModules::Find(kName));
}

PhysicsModule& PhysicsModule::Instance() {
    if (PhysicsModule* m = Find()) return *m;
    auto& m = static_cast<PhysicsModule&>(EngineModules::Register(std::make_unique<PhysicsModule>()));
    // Loads the layers before the caller can register anything; later Startup calls return at
    // once.
    m.Startup();
    return m;
}

void RegisterPhysicsModule() {
    if (!PhysicsModule::Find()) EngineModules::Register(std::make_unique<PhysicsModule>());
}

void PhysicsModule::Startup() {
    if (_layersLoaded) return;
    // Set before loading, so a missing or broken file is reported once and not again at each
    // registration and fixed step, which also call Startup.
    _layersLoaded = true;
    LayerMatrix layers;
    std::string error;
    if (!layers.LoadFromFile(Paths::AssetsRoot() / kLayersAsset, &error)) {
        Log::Error("PhysicsModule: " + error + " (every layer collides with every other)");
        return;
    }
    _world.SetLayers(layers);
}

void PhysicsModule::OnSceneLoaded(Scene& scene) {
    const nlohmann::json& settings = scene.settings();
    auto it = settings.find("gravity");
    // Starts from the default, so a scene without the setting does not inherit the gravity of the
    // scene before it.
    Vector3 g(0.0f, -9.81f, 0.0f);
    if (it != settings.end()) {
        if (it->is_array() && it->size() == 3 && (*it)[0].is_number() && (*it)[1].is_number() &&
            (*it)[2].is_number()) {
            g = Vector3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
        } else {
            Log::Error(scene.path() +
                       ": /settings/gravity: expected [x, y, z] in m/s^2; using (0, -9.81, 0)");
        }
    }
    _world.SetGravity(g);
}

// ---- bodies -------------------------------------------------------------------------------------

void PhysicsModule::Register(Rigidbody& rb) {
    // A second registration would create a second body and lose the id of the first.
    if (rb._registeredWith == _serial) return;
    _syncedStampValid = false;
    Startup();
    Transform& t = rb.transform();
    BodyDesc d;
    d.type = rb._isKinematic ? BodyType::Kinematic : BodyType::Dynamic;
    // Zero, negative and NaN masses all fail `> 0`, so they all take the fallback, and the negated
    // test below logs each of them.
    d.mass = rb._mass > 0 ? rb._mass : 1.0f;
    if (!(rb._mass > 0))
        Log::Error("Rigidbody: mass must be positive, got " + std::to_string(rb._mass) + "; using 1",
                   rb.name());
    d.position = t.position();
    d.rotation = t.rotation();
    d.velocity = rb._velocity;
    d.angularVelocity = rb._angularVelocity;
    d.useGravity = rb._useGravity;
    d.detectCollisions = rb._detectCollisions;
    d.linearDamping = rb._drag;
    d.angularDamping = rb._angularDrag;
    d.layer = rb.gameObject().layer();
    d.user = &rb;
    rb._body = _world.CreateBody(d);
    // Must be set before the colliders are reattached below, because OwnerBody sees only
    // registered bodies.
    rb._registeredWith = _serial;
    rb._depth = Depth(t);
    rb._syncedPosition = d.position;
    rb._syncedRotation = d.rotation;
    _bodies.push_back(&rb);
    _bodiesSorted = false;
    // Colliders that were static or hung on a body further up now move to this one.
    ReattachCollidersUnder(rb, nullptr);
}

void PhysicsModule::Unregister(Rigidbody& rb) {
    if (rb._registeredWith != _serial) return;
    _syncedStampValid = false;
    // Remember where the body stands for the next time it enters the world.
    rb._velocity = Vector3(0.0f);
    // Register hands both velocities to the next body, so it enters at rest unless they are set in
    // between.
    rb._angularVelocity = Vector3(0.0f);
    // Cleared before reattaching, so that OwnerBody passes this body over and its colliders find
    // another owner or become static.
    rb._registeredWith = 0;
    std::erase(_bodies, &rb);
    ReattachCollidersUnder(rb, &rb);
    // Comes after the colliders have left, since detaching them still removes their shapes from
    // this body.
    _world.DestroyBody(rb._body);
    rb._body = {};
}

void PhysicsModule::ApplyBodySettings(Rigidbody& rb) {
    if (rb._registeredWith != _serial) return;
    _syncedStampValid = false;
    const BodyId id = rb._body;
    const BodyType type = rb._isKinematic ? BodyType::Kinematic : BodyType::Dynamic;
    if (_world.Type(id) != type) {
        // The transform may have been posed (animated) since the last step: start from it.
        const Vector3 p = rb.transform().position();
        const Quaternion q = rb.transform().rotation();
        // The pose goes in before the type changes, so a body turning dynamic starts where its
        // transform stands now.
        _world.SetPose(id, p, q);
        _world.SetTypeAndDetectCollisions(id, type, rb._detectCollisions);
        // Recorded so that the next sync does not take this pose for a new move.
        rb._syncedPosition = p;
        rb._syncedRotation = q;
    }
    _world.SetMass(id, rb._mass);
    _world.SetDamping(id, rb._drag, rb._angularDrag);
    _world.SetUseGravity(id, rb._useGravity);
    _world.SetDetectCollisions(id, rb._detectCollisions);
}

// ---- colliders ----------------------------------------------------------------------------------

void PhysicsModule::Register(Collider& c) {
    if (c._registeredWith == _serial) return;
    _syncedStampValid = false;
    Startup();
    c._registeredWith = _serial;
    _colliders.push_back(&c);
    // Runs parallel to _colliders: index i in both lists belongs to the same collider, so entries
    // are added and erased in step.
    _colliderTransforms.push_back(&c.transform());
    AttachCollider(c);
}

void PhysicsModule::Unregister(Collider& c) {
    if (c._registeredWith != _serial) return;
    _syncedStampValid = false;
    DetachCollider(c);
    c._registeredWith = 0;
    if (const auto at = std::find(_colliders.begin(), _colliders.end(), &c); at != _colliders.end()) {
        // Erased first, because its index is computed from `at`, which the erase in _colliders
        // makes invalid.
        _colliderTransforms.erase(_colliderTransforms.begin() + (at - _colliders.begin()));
        _colliders.erase(at);
    }
}

// The collider gets a new shape id. If its new values are refused, it stays registered without a
// shape until a later attach succeeds.
void PhysicsModule::RebuildCollider(Collider& c) {
    if (c._registeredWith != _serial) return;
    _syncedStampValid = false;
    DetachCollider(c);
    AttachCollider(c);
}

// Expects a detached collider, since the ids are overwritten without releasing what they named.
void PhysicsModule::AttachCollider(Collider& c) {
    const Transform& t = c.transform();
    ShapeDesc shape;
    std::string error;
    if (!c.BuildShape(t.lossyScale(), &shape, &error)) {
        // Reattaching may hit the same error many times; it is logged once until ShapeChanged
        // clears the flag.
        if (!c._errorLogged) {
            const std::string_view type = c.typeName().empty() ? std::string_view("Collider") : c.typeName();
            Log::Error(std::string(type) + " on '" + c.name() + "': " + error + "; the collider is left out",
                       c.name());
            c._errorLogged = true;
        }
        return;
    }
    shape.isTrigger = c._isTrigger;
    shape.layer = c.gameObject().layer();
    shape.user = UserOf(c);
    const Vector3 pos = t.position();
    const Quaternion rot = t.rotation();
    if (Rigidbody* rb = OwnerBody(c)) {
        // Place the shape in the body's frame (unscaled: the body frame is position + rotation).
        const Transform& bt = rb->transform();
        const Quaternion inv = glm::inverse(bt.rotation());
        // Turns the world offset into the body's axes. For a body at (10, 0, 0) turned 90 degrees
        // about y and a collider at (10, 0, -2) with the same rotation, rel is (2, 0, 0) and
        // relRot is the identity, so a shape center of (0, 1, 0) becomes (2, 1, 0).
        const Vector3 rel = inv * (pos - bt.position());
        const Quaternion relRot = inv * rot;
        shape.center = rel + relRot * shape.center;
        shape.rotation = relRot * shape.rotation;
        c._shape = _world.AddShape(rb->_body, shape);
        // _staticBody stays empty, which marks the shape as carried by a body. Its offset stays as
        // computed here until the next attach; SyncTransforms updates only its layer.
        c._attached = rb;
        return;
    }
    BodyDesc d;
    d.type = BodyType::Static;
    d.position = pos;
    d.rotation = rot;
    d.layer = shape.layer;
    d.user = UserOf(c);
    c._staticBody = _world.CreateBody(d);
    c._shape = _world.AddShape(c._staticBody, shape);
    c._syncedPosition = pos;
    c._syncedRotation = rot;
    c._attached = nullptr;
}

void PhysicsModule::DetachCollider(Collider& c) {
    if (c._staticBody) {
        _world.DestroyBody(c._staticBody);  // takes the shape with it
    } else if (c._shape) {
        _world.RemoveShape(c._shape);
    }
    // With the ids cleared, detaching again does nothing.
    c._staticBody = {};
    c._shape = {};
    c._attached = nullptr;
}

// Colliders below `rb` whose owner changes because `rb` enters (leaving == null) or leaves.
void PhysicsModule::ReattachCollidersUnder(Rigidbody& rb, Rigidbody* leaving) {
    rb.gameObject().ForEachComponentInChildren<Collider>(
        [&](Collider& collider) {
            Collider* c = &collider;
            if (c->_registeredWith != _serial) return;
            const bool attachedHere = c->_attached.get() == &rb;
            // Take a root body, an inner body below it and a collider under the inner one. When
            // the root body enters, OwnerBody still gives the inner body and the collider is left
            // alone. When the inner body leaves, the collider is detached and, if still active,
            // attached to the root body.
            if (leaving) {
                if (!attachedHere) return;
                DetachCollider(*c);
                // A collider going inactive along with the body is about to unregister; do not
                // give it a static body for the moment in between.
                if (c->isActiveAndEnabled()) AttachCollider(*c);
            } else if (OwnerBody(*c) == &rb && !attachedHere) {
                DetachCollider(*c);
                AttachCollider(*c);
            }
        },
        true);
}

// ---- joints -------------------------------------------------------------------------------------

void PhysicsModule::Register(Joint& j) {
    if (j._registeredWith == _serial) return;
    j._registeredWith = _serial;
    // Only listed here; UpdateJoints makes the constraint in the next fixed step in which the
    // bodies it needs are registered.
    _joints.push_back(&j);
}

void PhysicsModule::Unregister(Joint& j) {
    if (j._registeredWith != _serial) return;
    _world.DestroyJoint(j._joint);
    j._joint = {};
    j._registeredWith = 0;
    std::erase(_joints, &j);
}

void PhysicsModule::RebuildJoint(Joint& j) {
    if (j._registeredWith != _serial) return;
    _world.DestroyJoint(j._joint);
    // Without a live id the joint no longer passes as up to date in UpdateJoints, which makes it
    // anew with the settings of that moment.
    j._joint = {};
}

// Runs between the transform sync and the step, so a new joint is made at the poses the scene
// shows now and already holds during that step.
void PhysicsModule::UpdateJoints() {
    for (Joint* j : _joints) {
        Rigidbody* self = nullptr;
        j->gameObject().ForEachComponent<Rigidbody>([&](Rigidbody& rb) {
            if (rb._registeredWith == _serial) self = &rb;
        });
        auto fail = [&](const std::string& why) {
            // The joints are visited in every step, so a lasting problem is logged once, until a
            // setter changes the joint.
            if (j->_errorLogged) return;
            j->_errorLogged = true;
            const std::string_view type = j->typeName().empty() ? std::string_view("Joint") : j->typeName();
            Log::Error(std::string(type) + " on '" + j->name() + "': " + why, j->name());
        };
        if (!self) {
            if (!j->GetComponent<Rigidbody>())
                fail("needs a Rigidbody on the same object; the joint does nothing");
            continue;  // a disabled body: wait for it
        }
        BodyId connected;
        // Tested first so that a body that is gone is not taken for no body at all, which would
        // tie the joint to the world.
        if (j->_connectedBody.isDestroyed()) {
            fail("its connected body no longer exists; the joint is dropped");
            if (j->_joint) _world.DestroyJoint(j->_joint);
            j->_joint = {};
            continue;
        }
        if (Rigidbody* other = j->_connectedBody.get()) {
            if (other == self) {
                fail("is connected to its own body; the joint does nothing");
                continue;
            }
            if (other->_registeredWith != _serial) continue;  // not in the world yet
            connected = other->_body;
        }
        // A body that left and came back has a new id, so comparing both ids finds joints made
        // with the earlier bodies.
        if (_world.IsAlive(j->_joint) && j->_madeSelf == self->_body && j->_madeConnected == connected)
            continue;
        _world.DestroyJoint(j->_joint);
        j->_joint = j->Create(_world, self->_body, connected);
        j->_madeSelf = self->_body;
        j->_madeConnected = connected;
        // The id stays empty, so the next step tries again, without logging again.
        if (!j->_joint) fail("could not be made (check anchor and axis)");
    }
}

// ---- stepping -----------------------------------------------------------------------------------

void PhysicsModule::SyncTransforms(bool force) {
    const long frame = Time::FrameCount();
    if (!force && frame == _syncedFrame) return;
    _syncedFrame = frame;
    // Queries force a sync each; between them nothing in the scene has usually moved, and what
    // did is told by its transform's move stamp: every body and static collider had its world pose
    // read at the last pass (or on registering), so one whose transform has not been marked since
    // then still stands where the world has it. Registering, removing or reshaping anything makes
    // the next pass a full one.
    const uint64_t stamp = Transform::changeStamp();
    if (_syncedStampValid && stamp == _syncedStamp) return;
    // Both old values are taken before they are overwritten below; the loops need the stamp of the
    // previous pass.
    const bool full = !_syncedStampValid;
    const uint64_t since = _syncedStamp;
    _syncedStamp = stamp;
    _syncedStampValid = true;
    for (Rigidbody* rb : _bodies) {
        const Transform& t = rb->transform();
        // If the previous pass ended at stamp 40, a transform marked at 41 is read and one at 40
        // or below is skipped.
        if (!full && t.moveStamp() <= since) continue;
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        // Done before the pose test, so a body that has not moved still gets its current layer
        // when it is looked at.
        _world.SetBodyLayer(rb->_body, rb->gameObject().layer());
        if (SamePose(p, q, rb->_syncedPosition, rb->_syncedRotation)) continue;
        // Kinematic bodies follow their transform; a dynamic body whose transform was moved by
        // code since the last write-back is teleported there.
        if (rb->_isKinematic)
            _world.MoveKinematic(rb->_body, p, q);
        else
            _world.SetPose(rb->_body, p, q);
        rb->_syncedPosition = p;
        rb->_syncedRotation = q;
    }
    // Most colliders stand still between passes: their transforms' stamps are read straight from
    // the list beside them, a few ahead asked for, so the collider itself is looked at only when
    // its transform moved.
    constexpr size_t kAhead = 8;
    const size_t count = _colliders.size();
    for (size_t i = 0; i < count; ++i) {
        // The bound keeps the look-ahead inside the list: with 10 colliders only the first two
        // rounds prefetch, for entries 8 and 9.
        if (i + kAhead < count) Transform::PrefetchForWrite(_colliderTransforms[i + kAhead]);
        const Transform& t = *_colliderTransforms[i];
        if (!full && t.moveStamp() <= since) continue;
        Collider* c = _colliders[i];
        // Empty when BuildShape refused the values; there is nothing in the world to move.
        if (!c->_shape) continue;
        const int layer = c->gameObject().layer();
        if (_world.ShapeLayer(c->_shape) != layer) {
            _world.SetShapeLayer(c->_shape, layer);
            // A static body carries a layer of its own, which must agree with that of its shape.
            if (c->_staticBody) _world.SetBodyLayer(c->_staticBody, layer);
        }
        // A shape on a Rigidbody gets its pose from that body, so only the layer matters for it.
        if (!c->_staticBody) continue;
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        if (SamePose(p, q, c->_syncedPosition, c->_syncedRotation)) continue;
        _world.SetPose(c->_staticBody, p, q);
        c->_syncedPosition = p;
        c->_syncedRotation = q;
    }
}

void PhysicsModule::FixedStep(float dt) {
    Startup();
    // Forced because several fixed steps can fall into one frame, and hooks of the earlier ones
    // may have moved transforms.
    SyncTransforms(true);
    UpdateJoints();
    _world.Step(dt);
    // Comes before Dispatch so that the hooks see the poses this step produced.
    WriteBack();
    Dispatch();
}

void PhysicsModule::WriteBack() {
    if (!_bodiesSorted) {
        // Stable insertion sort: no scratch buffer (std::stable_sort allocates one), and nearly
        // linear on a list that was sorted before a few bodies came or went.
        for (size_t i = 1; i < _bodies.size(); ++i) {
            Rigidbody* rb = _bodies[i];
            size_t j = i;
            // The strict comparison keeps bodies of equal depth in their order. Depths 0, 2, 1
            // become 0, 1, 2: the last body is held in `rb` while the one with depth 2 moves up a
            // place.
            for (; j > 0 && rb->_depth < _bodies[j - 1]->_depth; --j) _bodies[j] = _bodies[j - 1];
            _bodies[j] = rb;
        }
        _bodiesSorted = true;
    }
    // Parents must come first: moving a parent carries its children along, so a child's world pose
    // holds only if it is written afterwards.
    for (Rigidbody* rb : _bodies) {
        // A kinematic body takes its pose from the transform, so nothing is written back.
        if (rb->_isKinematic) continue;
        const Vector3 p = _world.Position(rb->_body);
        const Quaternion q = _world.Rotation(rb->_body);
        rb->transform().SetPositionAndRotation(p, q);
        // Read back what the transform holds, so float round-off is not taken for a teleport.
        rb->_syncedPosition = rb->transform().position();
        rb->_syncedRotation = rb->transform().rotation();
    }
}

namespace {

// Behaviours that hear about a contact of `self`: those of its object and of its body's object.
template <class F>
void ForReceivers(Collider& self, F&& call) {
    GameObject* objects[2] = {&self.gameObject(), nullptr};
    // The second slot is filled only when the body sits on another object; otherwise each
    // behaviour would be called twice.
    if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != objects[0])
        objects[1] = &rb->gameObject();
    for (GameObject* go : objects) {
        if (!go) continue;
        go->ForEachComponent<Behaviour>([&](Behaviour& b) {
            // Tested right before each call, since an earlier receiver may have disabled this one.
            if (b.isActiveAndEnabled()) call(b);
        });
    }
}

}  // namespace

void PhysicsModule::Dispatch() {
    const std::vector<ContactEvent>& events = _world.Events();
    for (size_t i = 0; i < events.size(); ++i) {
        // Copied, so the deliveries below do not depend on the world's own list while hooks run.
        const ContactEvent e = events[i];
        // Each delivery may disable or remove colliders; recheck both before every call.
        auto alive = [&] { return _world.IsAlive(e.a) && _world.IsAlive(e.b); };
        if (!alive()) continue;
        // The pointers are used only after the test above: a collider's shape is removed when it
        // unregisters, so its id tells whether the collider is still held.
        Collider& a = *ColliderOf(e.userA);
        Collider& b = *ColliderOf(e.userB);
        switch (e.type) {
            case ContactEventType::TriggerEnter:
                ForReceivers(a, [&](Behaviour& r) {
                    // A hook that rebuilds a collider, say through SetCenter, also ends this event
                    // for the remaining receivers, because the old shape is gone.
                    if (alive()) r.OnTriggerEnter(b);
                });
                ForReceivers(b, [&](Behaviour& r) {
                    if (alive()) r.OnTriggerEnter(a);
                });
                break;
            case ContactEventType::TriggerExit:
                ForReceivers(a, [&](Behaviour& r) {
                    if (alive()) r.OnTriggerExit(b);
                });
                ForReceivers(b, [&](Behaviour& r) {
                    if (alive()) r.OnTriggerExit(a);
                });
                break;
            case ContactEventType::CollisionEnter: {
                Collision toA{&b,       b.attachedRigidbody(), &b.gameObject(), e.point,
                              e.normal, e.relativeVelocity};
                // Both vectors are seen from the receiver, so they flip for b. If a lands on the
                // ground b at 3 m/s, a gets normal (0, 1, 0) and velocity (0, -3, 0), and b gets
                // (0, -1, 0) and (0, 3, 0).
                Collision toB{&a,        a.attachedRigidbody(), &a.gameObject(), e.point,
                              -e.normal, -e.relativeVelocity};
                ForReceivers(a, [&](Behaviour& r) {
                    if (alive()) r.OnCollisionEnter(toA);
                });
                ForReceivers(b, [&](Behaviour& r) {
                    if (alive()) r.OnCollisionEnter(toB);
                });
                break;
            }
            case ContactEventType::CollisionExit:
                break;  // no exit hook in the object model
        }
    }
}

}  // namespace engine::physics
