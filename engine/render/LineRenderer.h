// LineRenderer: a camera-facing ribbon through a list of points (the trajectory preview). Width
// and colour go linearly from the start values at the first point to the end values at the last.
#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflection.h"

namespace engine {

class LineRenderer : public Behaviour {
public:
    std::vector<Vector3> positions;
    float startWidth = 0.1f;  // metres
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    bool useWorldSpace = true;  // otherwise points are local to the object

    template <class V>
    void Reflect(V& v) {
        v("positions", positions);
        v("startWidth", startWidth);
        v("endWidth", endWidth);
        v("startColor", startColor);
        v("endColor", endColor);
        v("useWorldSpace", useWorldSpace);
    }

    int positionCount() const { return static_cast<int>(positions.size()); }
    // New points start at the origin; shrinking drops the tail.
    void SetPositionCount(int count) {
        positions.resize(static_cast<size_t>(std::max(0, count)), Vector3(0));
    }
    void SetPosition(int index, const Vector3& p) {
        if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = p;
    }
    Vector3 GetPosition(int index) const {
        return index >= 0 && index < positionCount() ? positions[static_cast<size_t>(index)] : Vector3(0);
    }
    void SetPositions(const std::vector<Vector3>& p) { positions = p; }
};

}  // namespace engine
