// Plain records shared by the physics world and its scene bindings: handles, shape and body
// descriptions, query hits and contact events. No Bullet types appear here.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Math.h"

namespace engine::physics {

// Handles pack a slot index and a generation; a handle whose slot was reused reads as dead.
// Value 0 is the null handle (generations start at 1).
struct BodyId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(BodyId, BodyId) = default;
    friend auto operator<=>(BodyId, BodyId) = default;
};
struct ShapeId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(ShapeId, ShapeId) = default;
    friend auto operator<=>(ShapeId, ShapeId) = default;
};
struct JointId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(JointId, JointId) = default;
};

enum class BodyType : uint8_t {
    Static,     // never moves under physics; may be teleported (its transform moved)
    Kinematic,  // moved by its owner each step; pushes dynamic bodies, is not pushed
    Dynamic,    // simulated: gravity, contacts, joints
};

enum class ShapeType : uint8_t { Box, Sphere, Capsule };

// One collision volume of a body, placed in the body's frame. Sizes are final (any scale of the
// owning object is already applied) and must be positive.
struct ShapeDesc {
    ShapeType type = ShapeType::Box;
    Vector3 center{0.0f};                         // metres, body frame
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};  // body frame
    Vector3 size{1.0f};                           // box: full edge lengths, metres
    float radius = 0.5f;                          // sphere and capsule, metres
    float height = 2.0f;                          // capsule: total length including both caps
    int direction = 1;                            // capsule axis in the shape frame: 0 X, 1 Y, 2 Z
    bool isTrigger = false;                       // reports overlaps, takes no contact response
    int layer = 0;                                // 0..31; queries and triggers filter on it
    void* user = nullptr;                         // owner's pointer, handed back in hits and events
};

struct BodyDesc {
    BodyType type = BodyType::Static;
    float mass = 1.0f;  // kg; used by dynamic bodies, must be > 0
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 velocity{0.0f};         // m/s
    Vector3 angularVelocity{0.0f};  // rad/s
    bool useGravity = true;
    bool detectCollisions = true;  // false: no contacts, triggers or query hits for its shapes
    float linearDamping = 0.0f;    // 1/s
    float angularDamping = 0.05f;  // 1/s
    int layer = 0;                 // broadphase layer of the body's solid shapes
    void* user = nullptr;
};

enum class QueryTriggers : uint8_t { Ignore, Collide };

struct RayHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;  // metres from the ray origin
    ShapeId shape;
    BodyId body;
    void* user = nullptr;  // the shape's user pointer
};

enum class ContactEventType : uint8_t { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };

// A change of contact between two shapes, found by the last Step. For trigger events `a` is the
// trigger (when both are triggers, the lower id). Enter and exit come exactly once per pair.
struct ContactEvent {
    ContactEventType type = ContactEventType::CollisionEnter;
    ShapeId a, b;
    void* userA = nullptr;
    void* userB = nullptr;
    BodyId bodyA, bodyB;
    Vector3 point{0.0f};             // world contact point (collision enter only)
    Vector3 normal{0.0f};            // from b towards a (collision enter only)
    Vector3 relativeVelocity{0.0f};  // velocity of a minus velocity of b at the point, m/s
};

}  // namespace engine::physics
