// A sphere collider. JSON fields: Collider's, plus "radius" (metres, > 0; default 0.5). Under a
// non-uniform scale the largest axis scale applies.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
public:
    float radius() const { return _radius; }
    void SetRadius(float radius);

    bool BuildShape(const Vector3& scale, physics::ShapeDesc* out, std::string* error) const override;

    template <class V>
    void Reflect(V& v) {
        Collider::Reflect(v);
        v("radius", _radius);
    }

private:
    float _radius = 0.5f;
};

}  // namespace engine
