// Shapes on bodies: solid shapes join their body's compound, a trigger shape is an object of its
// own that follows its body.
#include <algorithm>
#include <memory>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine::physics {

using namespace world_detail;

namespace {

// Gate for AddShape. The "> 0" tests also fail for NaN, and a type outside the switch is refused.
// A capsule may be shorter than its two caps, which MakeShape handles.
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
            // Bullet takes half extents: size (2, 4, 6) becomes (1, 2, 3).
            return std::make_unique<btBoxShape>(ToBt(s.size * 0.5f));
        case ShapeType::Sphere:
            return std::make_unique<btSphereShape>(s.radius);
        case ShapeType::Capsule: {
            // Bullet's capsule height leaves out the caps. Height 2 with radius 0.5 gives a
            // cylinder of 1; height 0.5 with the same radius would give -0.5 and is clamped to 0,
            // leaving a sphere.
            const float cylinder = std::max(0.0f, s.height - 2.0f * s.radius);
            if (s.direction == 0) return std::make_unique<btCapsuleShapeX>(s.radius, cylinder);
            if (s.direction == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, cylinder);
            // Direction 1 lands here, as Bullet's plain capsule stands along Y.
            return std::make_unique<btCapsuleShape>(s.radius, cylinder);
        }
    }
    return nullptr;
}

}  // namespace

// Body and description are checked before a slot is taken, so a refused call returns an empty id
// and changes nothing.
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
    // Bullet's contact breaking distance for this shape. ObserveTrigger sees a pair only while its
    // gap is below the smaller of the two shapes' values.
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
        // NearCallback relies on triggers staying awake: it skips Bullet's both-asleep test for
        // them.
        s.trigger->forceActivationState(DISABLE_DEACTIVATION);
        // These three indices lead from a Bullet object back to its slots. Ray filtering and
        // trigger observation read the kind and shape, and the joint-linked filter reads the body.
        s.trigger->setUserIndex(kKindTrigger);
        s.trigger->setUserIndex2(int(si));
        s.trigger->setUserIndex3(int(bi));
        // The object enters the world only if the shape is enabled and its body detects
        // collisions.
        w.SyncTrigger(si);
    } else {
        w.RebuildBody(bi);
    }
    return w.ShapeIdOf(si);
}

// The order matters: pairs are dropped while the id is still valid, and the trigger leaves the
// world or the compound is rebuilt before the Bullet objects they point to are freed.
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
    // The trigger object holds a raw pointer to the shape, so it goes first.
    s->trigger.reset();
    s->shape.reset();
    s->alive = false;
    // The slot is offered for reuse only after everything tied to the old shape is gone.
    w.freeShapes.push_back(si);
}

bool PhysicsWorld::IsAlive(ShapeId shape) const {
    return _impl->Shape(shape) != nullptr;
}

void PhysicsWorld::SetShapeEnabled(ShapeId id, bool enabled) {
    Impl& w = *_impl;
    Impl::ShapeSlot* s = w.Shape(id);
    // An unchanged state returns early and spares the body a rebuild.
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
        // Bullet takes the filter group and mask when an object is added, so the trigger must
        // leave and re-enter. SyncTrigger alone would only move it, as it adds nothing while
        // triggerInWorld is set.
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
    // A dead id gives -1, because 0 is a valid layer.
    return s ? s->desc.layer : -1;
}
bool PhysicsWorld::IsTrigger(ShapeId id) const {
    const Impl::ShapeSlot* s = _impl->Shape(id);
    return s && s->desc.isTrigger;
}

}  // namespace engine::physics
