// A rigid-body world over Bullet, independent of scene objects. Bodies own a list of shapes;
// solid shapes form one compound per body, each trigger shape is its own contact-free object that
// follows its body. Ids are generation-checked: operations on a dead id are ignored (getters
// return defaults), so owners may keep ids of things that were removed.
//
// Decisions:
// - Stepping is a plain fixed step (no sub-stepping or interpolation): the caller steps 0.02 s.
// - Collision filtering: a body's solid shapes pair with another body's when the layer matrix lets
//   the two bodies' layers collide; a trigger pairs by its own layer. Queries test every shape
//   against the mask by the shape's own layer.
// - Contacts and trigger overlaps are tracked per shape pair. Enter is reported on the first
//   step with touching points, exit once the pair no longer has any contact points (Bullet keeps
//   points until they separate past its breaking threshold, so resting contacts do not flicker).
//   Removing a shape or body drops its pairs silently: no exit refers to a dead shape.
// - Collision events need at least one dynamic body; trigger events need only the layer matrix.
// - Overlap queries run exact sphere tests over a flat list and never allocate.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/physics/LayerMatrix.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine::physics {

// Ball-socket with a swing cone and a twist range; the anchor and axes are in body A's frame and
// body B is attached where it stands when the joint is made. Angles in degrees.
struct ConeTwistDesc {
    Vector3 anchor{0.0f};                 // body A frame
    Vector3 axis{1.0f, 0.0f, 0.0f};       // twist axis, body A frame
    Vector3 swingAxis{0.0f, 1.0f, 0.0f};  // swing1 turns about this axis (made orthogonal to axis)
    float lowTwist = -20.0f;              // degrees, <= highTwist
    float highTwist = 70.0f;
    float swing1 = 40.0f;  // degrees, half-angle about swingAxis, 0..180
    float swing2 = 40.0f;  // degrees, half-angle about axis x swingAxis
};

struct HingeDesc {
    Vector3 anchor{0.0f};            // body A frame
    Vector3 axis{1.0f, 0.0f, 0.0f};  // hinge axis, body A frame
    bool useLimits = false;
    float min = -45.0f;  // degrees
    float max = 45.0f;
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // ---- world --------------------------------------------------------------------------------
    void SetGravity(const Vector3& g);  // m/s^2, default (0, -9.81, 0)
    Vector3 Gravity() const;
    LayerMatrix& Layers();  // call RefreshFilters() after editing
    const LayerMatrix& Layers() const;
    void SetLayers(const LayerMatrix& layers);
    void RefreshFilters();  // re-applies the layer matrix to every body and trigger

    // Advances the simulation by dt seconds, then computes this step's contact events.
    void Step(float dt);
    const std::vector<ContactEvent>& Events() const;  // of the last Step; valid until the next

    // ---- bodies -------------------------------------------------------------------------------
    BodyId CreateBody(const BodyDesc& desc);
    void DestroyBody(BodyId id);  // also removes its shapes and the joints on it
    bool IsAlive(BodyId body) const;
    int BodyCount() const;

    ShapeId AddShape(BodyId body, const ShapeDesc& desc);  // null id on a dead body or bad size
    void RemoveShape(ShapeId id);
    bool IsAlive(ShapeId shape) const;
    void SetShapeEnabled(ShapeId id, bool enabled);  // a disabled shape keeps its id but does nothing
    void SetShapeLayer(ShapeId id, int layer);
    BodyId ShapeBody(ShapeId id) const;
    void* ShapeUser(ShapeId id) const;
    int ShapeLayer(ShapeId id) const;
    bool IsTrigger(ShapeId id) const;

    void SetType(BodyId id, BodyType type);
    // A new type and collision detection together, with the body taken out of Bullet's world and
    // put back once (each of the two alone does that too).
    void SetTypeAndDetectCollisions(BodyId id, BodyType type, bool detect);
    BodyType Type(BodyId id) const;
    void SetMass(BodyId id, float mass);
    float Mass(BodyId id) const;
    void SetUseGravity(BodyId id, bool useGravity);
    bool UseGravity(BodyId id) const;
    void SetDetectCollisions(BodyId id, bool detect);
    bool DetectCollisions(BodyId id) const;
    void SetBodyLayer(BodyId id, int layer);
    void SetDamping(BodyId id, float linear, float angular);
    void* BodyUser(BodyId id) const;

    // Teleports the body (velocities kept). For kinematic bodies prefer MoveKinematic.
    void SetPose(BodyId id, const Vector3& position, const Quaternion& rotation);
    // Kinematic bodies: the pose to reach by the end of the next step; the velocity that implies
    // is given to the body so that dynamic bodies it hits are pushed along.
    void MoveKinematic(BodyId id, const Vector3& position, const Quaternion& rotation);
    Vector3 Position(BodyId id) const;
    Quaternion Rotation(BodyId id) const;
    void SetVelocity(BodyId id, const Vector3& v);
    Vector3 Velocity(BodyId id) const;
    void SetAngularVelocity(BodyId id, const Vector3& av);
    Vector3 AngularVelocity(BodyId id) const;
    void WakeUp(BodyId id);
    bool IsSleeping(BodyId id) const;
    // A dynamic body stops (velocities zeroed) and sleeps until a contact, a pose or a velocity
    // wakes it; its island sleeps when every body in it does.
    void Sleep(BodyId id);

    // ---- joints -------------------------------------------------------------------------------
    // `b` may be null: the joint then holds body `a` to a fixed point in the world. Bodies joined
    // to each other do not collide with each other.
    JointId CreateConeTwist(BodyId a, BodyId b, const ConeTwistDesc& desc);
    JointId CreateHinge(BodyId a, BodyId b, const HingeDesc& desc);
    void DestroyJoint(JointId id);
    bool IsAlive(JointId joint) const;
    // World positions of the joint's anchor as seen from body a and from body b (equal when the
    // joint holds); used to check how far a joint has been pulled apart.
    void JointAnchors(JointId id, Vector3* onA, Vector3* onB) const;

    // ---- queries ------------------------------------------------------------------------------
    // Nearest hit along the ray within maxDistance on the layers in `mask`. Shapes the ray starts
    // inside are not hit.
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t mask,
                 RayHit* hit, QueryTriggers triggers = QueryTriggers::Ignore) const;
    bool Linecast(const Vector3& from, const Vector3& to, uint32_t mask, RayHit* hit,
                  QueryTriggers triggers = QueryTriggers::Ignore) const;
    // Writes up to `capacity` shapes whose volumes meet the sphere; returns how many were written.
    // Order is the order shapes were added. Allocates nothing.
    int OverlapSphere(const Vector3& center, float radius, uint32_t mask, ShapeId* out, int capacity,
                      QueryTriggers triggers = QueryTriggers::Ignore) const;
    // The same query handing each shape to `visit` (return false to stop); returns the number
    // visited.
    using OverlapVisitor = bool (*)(void* context, ShapeId shape, void* user);
    int OverlapSphere(const Vector3& center, float radius, uint32_t mask, QueryTriggers triggers,
                      OverlapVisitor visit, void* context) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine::physics
