// engine/physics: rigid bodies, colliders, layers, queries, triggers, collisions and joints for
// scene objects, on Bullet.
//
// What it is made of:
// - PhysicsWorld (PhysicsWorld.h): a scene-independent wrapper over a Bullet dynamics world with
//   generation-checked ids; everything below drives one instance of it.
// - Components: Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, CharacterJoint,
//   HingeJoint (each reflected, so templates and scenes set them up from JSON).
// - PhysicsModule (PhysicsModule.h): the engine module; at frame stage 2, once per fixed step of
//   0.02 s, it pushes moved kinematic and static colliders into the world, steps, writes dynamic
//   poses back to transforms and sends OnTriggerEnter/OnTriggerExit/OnCollisionEnter.
// - Physics (this file): the query API game code calls.
//
// Decisions:
// - Layers: 32, named, with a collision matrix loaded from assets/physics/layers.json (format in
//   LayerMatrix.h). A collider's layer is its GameObject's layer. Queries take a layer mask and
//   ignore trigger colliders unless asked.
// - Gravity (0, -9.81, 0). No sub-stepping or interpolation: one world step per fixed step.
// - Events: trigger enter/exit exactly once per collider pair; collision enter on the first
//   contact of a pair with at least one dynamic body. A hook goes to the active and enabled
//   behaviours of both colliders' objects (and of the attached Rigidbody's object when that is
//   another one). A collider that is disabled or destroyed while touching gets no exit.
// - Queries see transforms as they are now: each query first pushes moved kinematic bodies and
//   static colliders into the world (a cheap compare per collider).
// - OverlapSphereNonAlloc writes into the caller's buffer and allocates nothing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/physics/Collision.h"

namespace engine {

class Collider;

enum class QueryTriggerInteraction { Ignore, Collide };

class Physics {
public:
    static constexpr uint32_t kAllLayers = 0xffffffffu;

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);

    // Nearest collider on `layerMask` crossed by the segment from -> to.
    static bool Linecast(const Vector3& from, const Vector3& to, uint32_t layerMask,
                         RaycastHit* hit = nullptr,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static bool Linecast(const Vector3& from, const Vector3& to, RaycastHit* hit = nullptr) {
        return Linecast(from, to, kAllLayers, hit);
    }
    // Nearest collider on `layerMask` along the ray within maxDistance (metres).
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                        uint32_t layerMask, RaycastHit* hit = nullptr,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // Colliders on `layerMask` whose volumes meet the sphere, written to results[0..capacity);
    // returns how many were written. Allocates nothing.
    static int OverlapSphereNonAlloc(const Vector3& center, float radius, Collider** results, int capacity,
                                     uint32_t layerMask = kAllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // ---- layers --------------------------------------------------------------------------------
    static int NameToLayer(std::string_view name);  // -1 when unknown
    static std::string LayerToName(int layer);
    static uint32_t GetMask(std::initializer_list<std::string_view> layerNames);  // unknown names skipped
    static bool GetIgnoreLayerCollision(int a, int b);
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
};

}  // namespace engine
