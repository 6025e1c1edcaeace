// TrailRenderer: a ribbon left behind a moving object. A new point is recorded each frame the
// object has moved at least `minVertexDistance` since the last one; points older than `time`
// seconds drop off. Width and colour go from the start values at the object to the end values at
// the oldest point. Clear() forgets every point (a pooled projectile reused elsewhere).
#pragma once

#include <deque>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflection.h"

namespace engine {

class TrailRenderer : public Behaviour {
public:
    float time = 0.5f;  // seconds a point lives
    float startWidth = 0.15f;
    float endWidth = 0.0f;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.1f;  // metres
    bool emitting = true;

    template <class V>
    void Reflect(V& v) {
        v("time", time);
        v("startWidth", startWidth);
        v("endWidth", endWidth);
        v("startColor", startColor);
        v("endColor", endColor);
        v("minVertexDistance", minVertexDistance);
        v("emitting", emitting);
    }

    struct Point {
        Vector3 position;
        double birth;  // seconds, Time::TimeSinceStart
    };
    void Clear() { _points.clear(); }
    int positionCount() const { return static_cast<int>(_points.size()); }
    const std::deque<Point>& points() const { return _points; }

    // Records the current position and drops expired points; LateUpdate calls it every frame.
    void Sample(double now);
    void LateUpdate() override;
    void OnEnable() override { Clear(); }

private:
    std::deque<Point> _points;
};

}  // namespace engine
