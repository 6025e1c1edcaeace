// Records of things in flight: arrows (moved by ArrowSystem, not by physics), arrows left stuck
// where they hit, stones (real rigid bodies that explode on their first contact) and units thrown
// from the slingshot (ragdolls that turn into fighters once they lie still on walkable ground).
//
// Every record owns pooled scene objects while it lives; the system that destroys the entity hands
// them back (PoolService.projectile / ragdollPool, TrailService), so nothing is created per shot
// once the pools are warm.
#pragma once

#include <cstdint>
#include <utility>

#include "client/config/CharacterProjectileConfig.h"
#include "client/view/CharacterRagdollWrapper.h"
#include "client/view/ProjectileStoneView.h"
#include "engine/core/Math.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"

namespace Client {

// One arrow in flight, on an entity of its own.
struct Arrow {
    engine::Vector3 velocity{0.0f};          // world, m/s
    engine::Vector3 position{0.0f};          // world
    engine::Vector3 castPrevPosition{0.0f};  // start of the next hit-test segment
    bool isInit = false;                     // the scene object has been taken from the pool
    bool useGravity = true;
    engine::Ref<engine::Transform> transform;  // the pooled arrow object
    float lifetime = 0;                        // seconds flown, counted in hit-test windows
    int32_t teamId = 0;                        // shooter's team: selects Config.enemyMask
    int32_t damage = -1;                       // -1: config.damage applies
    CharacterProjectileConfig config;
    engine::Ref<engine::GameObject> trail;  // pooled trail, or none

    void Init(const engine::Vector3& startPosition, const engine::Vector3& startVelocity, int32_t team,
              const CharacterProjectileConfig& projectileConfig) {
        position = startPosition;
        velocity = startVelocity;
        teamId = team;
        config = projectileConfig;
    }
    static void AutoReset(Arrow& a) {
        a.transform.reset();
        a.lifetime = 0;
        a.trail.reset();
        a.isInit = false;
        a.useGravity = true;
        a.damage = -1;
    }
};

// An arrow left where it hit, handed back to the pool once `delay` has run out.
struct ArrowRemove {
    engine::Ref<engine::Transform> transform;  // gone when the character it stuck in was destroyed
    float delay = 0;                           // seconds left
    void Init(engine::Transform* arrow, float seconds) {
        transform = arrow;
        delay = seconds;
    }
    static void AutoReset(ArrowRemove& r) {
        r.transform.reset();
        r.delay = 0;
    }
};

// A launched stone; explodes in the first run after its view reports a collision.
struct ProjectileStone {
    engine::Ref<ProjectileStoneView> view;
    engine::Ref<engine::GameObject> trail;  // pooled trail, or none
    int32_t damage = 0;                     // to each collider inside the explosion
    bool needInit = true;                   // trail still to attach
    float lifetime = 0;                     // seconds since launch
    static void AutoReset(ProjectileStone& s) {
        s.view.reset();
        s.trail.reset();
        s.needInit = true;
        s.lifetime = 0;
    }
};

// A unit launched from the slingshot, from the throw until it stands up as a fighter (or is lost).
struct CharacterOfSlingshot {
    int32_t subState = 0;  // 0 flying, 1 settling, 2 standing up
    float stateTime = 0;   // seconds in the current stage (kept when settling starts)
    float timer = 0;       // seconds at rest without interruption
    engine::Ref<CharacterRagdollWrapper> characterRagdoll;  // the pooled body
    engine::AssetRef<engine::Template> prefab;              // character made on landing
    engine::Ref<engine::GameObject> trail;                  // pooled trail, or none
    bool needInit = true;                                   // trail still to attach
    float lifetime = 0;                                     // seconds since the throw

    void Init(CharacterRagdollWrapper* body, engine::AssetRef<engine::Template> character) {
        characterRagdoll = body;
        prefab = std::move(character);
    }
    static void AutoReset(CharacterOfSlingshot& c) {
        c.subState = 0;
        c.stateTime = 0;
        c.timer = 0;
        c.lifetime = 0;
        c.characterRagdoll.reset();
        c.prefab = {};
        c.trail.reset();
        c.needInit = true;
    }
};

}  // namespace Client
