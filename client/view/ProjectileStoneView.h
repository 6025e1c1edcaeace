// ProjectileStoneView: the behaviour on the stone template. Physics flies the stone; this only
// remembers whether it has touched anything since it last came out of its pool, which is what
// arms the explosion (ProjectileStoneSystem reads the flag in the next pipeline run). In template
// files the behaviour's type name is "ProjectileStone", the name of the stone's record.
//
// The flag is cleared on enable, i.e. each time the pool hands the stone out, and not at launch:
// a stone that touched another while loaded explodes right after it leaves.
#pragma once

#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace Client {

class ProjectileStoneView final : public engine::Behaviour {
public:
    engine::Ref<engine::Rigidbody> rigidbody;  // launch velocity and spin go here
    float explodeRadius = 2;                   // metres
    bool isCollision = false;                  // touched something since taken from the pool

    void OnEnable() override { isCollision = false; }
    void OnCollisionEnter(const engine::Collision& /*collision*/) override { isCollision = true; }

    template <class V>
    void Reflect(V& v) {
        v("rigidbody", rigidbody);
        v("explodeRadius", explodeRadius);
    }
};

}  // namespace Client
