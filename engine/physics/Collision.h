// What a behaviour is told about a contact (OnCollisionEnter) and about a query hit (RaycastHit).
// Pointers are valid during the hook or until the end of the frame; keep a Ref to hold longer.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

struct Collision {
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the other collider's body; null for a static collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Vector3 point{0.0f};               // world contact point
    Vector3 normal{0.0f};              // unit, from the other collider towards the receiver
    Vector3 relativeVelocity{0.0f};    // receiver's velocity minus the other's at the point, m/s
};

struct RaycastHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;  // metres from the ray's origin
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // null for a static collider
    GameObject* gameObject = nullptr;
};

}  // namespace engine
