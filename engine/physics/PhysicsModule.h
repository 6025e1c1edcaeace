// The physics engine module: owns the PhysicsWorld of the running game and keeps it in step with
// the scene's Rigidbody, Collider and Joint components. Registered by the app at start-up
// (RegisterPhysicsModule); a component that finds no module registers one itself, so tests and
// tools that forget still work.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/EngineModule.h"

namespace engine {
class Collider;
class Joint;
class Rigidbody;
class Transform;
}  // namespace engine

namespace engine::physics {

class PhysicsModule final : public EngineModule {
public:
    static constexpr std::string_view kName = "physics";
    static constexpr const char* kLayersAsset = "physics/layers.json";

    PhysicsModule();
    ~PhysicsModule() override;

    // The registered module, registering one when there is none.
    static PhysicsModule& Instance();
    // The registered module or null; never registers.
    static PhysicsModule* Find();

    PhysicsWorld& world() { return _world; }
    // Distinguishes module instances, so that a component registered with a module that has since
    // been replaced never hands that module's ids to the new one.
    uint32_t serial() const { return _serial; }

    std::string_view Name() const override { return kName; }
    void Startup() override;
    void FixedStep(float dt) override;
    void OnSceneLoaded(Scene& scene) override;

    // Pushes moved kinematic bodies and static colliders into the world; at most once per frame
    // unless forced (queries call it; the fixed step forces it).
    void SyncTransforms(bool force = false);

    // ---- used by the components --------------------------------------------------------------
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Joint& joint);
    void Unregister(Joint& joint);
    void RebuildCollider(Collider& collider);
    void RebuildJoint(Joint& joint);
    void ApplyBodySettings(Rigidbody& rb);

private:
    Rigidbody* OwnerBody(const Collider& collider) const;  // nearest registered body up the tree
    void AttachCollider(Collider& collider);
    void DetachCollider(Collider& collider);
    void ReattachCollidersUnder(Rigidbody& rb, Rigidbody* leaving);
    void UpdateJoints();
    void WriteBack();
    void Dispatch();

    PhysicsWorld _world;
    uint32_t _serial = 0;
    std::vector<Rigidbody*> _bodies;  // sorted by hierarchy depth before write-back
    std::vector<Collider*> _colliders;
    std::vector<const Transform*> _colliderTransforms;  // _colliders[i]'s transform
    std::vector<Joint*> _joints;
    bool _bodiesSorted = true;
    long _syncedFrame = -1;
    uint64_t _syncedStamp = 0;  // Transform::changeStamp() at the last sync
    bool _syncedStampValid = false;
    bool _layersLoaded = false;
};

// Registers the physics module with the engine (call once, before the app runs).
void RegisterPhysicsModule();

}  // namespace engine::physics
