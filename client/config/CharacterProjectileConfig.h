// One projectile kind (the slingshot's arrows and stones, a ranged character's arrows).
#pragma once

#include <cstdint>

#include "engine/scene/Assets.h"
#include "engine/scene/Template.h"

namespace Client {

struct CharacterProjectileConfig {
    int32_t damage = 10;
    bool useParabolicTrajectory = false;
    bool needDestroyOnCollision = false;
    engine::AssetRef<engine::Template> prefab;       // the projectile object
    engine::AssetRef<engine::Template> trailPrefab;  // optional trail attached to each projectile

    template <class V>
    void Reflect(V& v) {
        v("damage", damage);
        v("useParabolicTrajectory", useParabolicTrajectory);
        v("needDestroyOnCollision", needDestroyOnCollision);
        v("prefab", prefab);
        v("trailPrefab", trailPrefab);
    }
};

}  // namespace Client
