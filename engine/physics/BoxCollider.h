// A box collider. JSON fields: Collider's, plus "size" (Vector3, full edge lengths in metres,
// each > 0; default 1, 1, 1).
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
public:
    const Vector3& size() const { return _size; }
    void SetSize(const Vector3& size);

    bool BuildShape(const Vector3& scale, physics::ShapeDesc* out, std::string* error) const override;

    template <class V>
    void Reflect(V& v) {
        Collider::Reflect(v);
        v("size", _size);
    }

private:
    Vector3 _size{1.0f};
};

}  // namespace engine
