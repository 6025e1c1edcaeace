/*
 * Static calls through which game code queries the physics world and changes gravity and layers,
 * using the module that Instance() finds or creates. The spatial queries share one order: push
 * moved transforms into the world, run the query there, then turn the user pointers it reports
 * back into colliders.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

physics::PhysicsModule& Module() {
    return physics::PhysicsModule::Instance();
}

physics::QueryTriggers ToQuery(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ? physics::QueryTriggers::Collide
                                                 : physics::QueryTriggers::Ignore;
}

void Fill(const physics::RayHit& in, RaycastHit* out) {
    if (!out) return;
    // The module stored this pointer as a Collider*, so it must be cast back to that same type.
    auto* c = static_cast<Collider*>(in.user);
    out->point = in.point;
    out->normal = in.normal;
    out->distance = in.distance;
    out->collider = c;
    out->rigidbody = c ? c->attachedRigidbody() : nullptr;
    out->gameObject = c ? &c->gameObject() : nullptr;
}

}  // namespace

Vector3 Physics::gravity() {
    return Module().world().Gravity();
}
void Physics::SetGravity(const Vector3& g) {
    Module().world().SetGravity(g);
}

bool Physics::Linecast(const Vector3& from, const Vector3& to, uint32_t layerMask, RaycastHit* hit,
                       QueryTriggerInteraction triggers) {
    auto& m = Module();
    // Forced, because transforms may have moved since an earlier sync in the same frame, and an
    // unforced sync would return at once.
    m.SyncTransforms(true);
    physics::RayHit h;
    // On a miss the caller's `hit` keeps its old contents.
    if (!m.world().Linecast(from, to, layerMask, &h, ToQuery(triggers))) return false;
    Fill(h, hit);
    return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                      RaycastHit* hit, QueryTriggerInteraction triggers) {
    auto& m = Module();
    m.SyncTransforms(true);
    physics::RayHit h;
    if (!m.world().Raycast(origin, direction, maxDistance, layerMask, &h, ToQuery(triggers))) return false;
    Fill(h, hit);
    return true;
}

int Physics::OverlapSphereNonAlloc(const Vector3& center, float radius, Collider** results, int capacity,
                                   uint32_t layerMask, QueryTriggerInteraction triggers) {
    // The callback writes before it compares the count with the capacity, so a capacity of 0 must
    // not get that far.
    if (!results || capacity <= 0) return 0;
    auto& m = Module();
    m.SyncTransforms(true);
    struct Ctx {
        Collider** out;
        int capacity;
        int count;
    } ctx{results, capacity, 0};
    m.world().OverlapSphere(
        center, radius, layerMask, ToQuery(triggers),
        [](void* c, physics::ShapeId, void* user) {
            auto& x = *static_cast<Ctx*>(c);
            x.out[x.count++] = static_cast<Collider*>(user);
            // With capacity 2, the second write brings the count to 2 and the callback returns
            // false to signal a full buffer.
            return x.count < x.capacity;
        },
        &ctx);
    return ctx.count;
}

int Physics::NameToLayer(std::string_view name) {
    return Module().world().Layers().LayerFromName(name);
}
std::string Physics::LayerToName(int layer) {
    return Module().world().Layers().Name(layer);
}
uint32_t Physics::GetMask(std::initializer_list<std::string_view> layerNames) {
    uint32_t mask = 0;
    for (std::string_view n : layerNames) {
        const int l = NameToLayer(n);
        // An unknown name gives -1, which must not be used as a shift count.
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    // A layer outside 0..31 reads as ignored, since Collides returns false for it.
    return !Module().world().Layers().Collides(a, b);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    auto& w = Module().world();
    w.Layers().SetCollides(a, b, !ignore);
    // SetCollides edits only the matrix's masks; the world has to be told separately.
    w.RefreshFilters();
}

}  // namespace engine
