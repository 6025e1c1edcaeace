// TrailService: a pool of trail objects (of any trail template) that hang under projectiles and
// bodies in flight. Process-wide, like PoolService.
#pragma once

#include "client/services/Pool.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Template;
class Transform;
}  // namespace engine

namespace Client {

class TrailService {
public:
    // Takes a trail, resets its local scale to one, hangs it under `parent` (keeping its world
    // placement, then placed at `localPosition`) and clears the points of its previous use.
    engine::GameObject* Instantiate(const engine::Template& prefab, engine::Transform* parent,
                                    const engine::Vector3& localPosition);
    // Hands the trail back; it leaves its projectile for the trail holder.
    void Destroy(engine::GameObject& trail) { _pool.Destroy(trail); }
    // Hands back every trail still hanging under a projectile or body; returns how many.
    int RecallAll() { return _pool.RecallAll(); }

private:
    Pool _pool;
};

}  // namespace Client
