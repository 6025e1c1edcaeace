// A capsule collider: a cylinder with hemispherical caps along one axis of the object.
// JSON fields: Collider's, plus "radius" (metres, > 0; default 0.5), "height" (metres, total
// length including both caps, >= 0; default 2; below 2 x radius it is a sphere) and "direction"
// (axis: 0 X, 1 Y, 2 Z; default 1).
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
public:
    float radius() const { return _radius; }
    void SetRadius(float radius);
    float height() const { return _height; }
    void SetHeight(float height);
    int direction() const { return _direction; }
    void SetDirection(int direction);

    bool BuildShape(const Vector3& scale, physics::ShapeDesc* out, std::string* error) const override;

    template <class V>
    void Reflect(V& v) {
        Collider::Reflect(v);
        v("radius", _radius);
        v("height", _height);
        v("direction", _direction);
    }

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

}  // namespace engine
