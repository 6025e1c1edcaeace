// TrailRenderer: a ribbon left behind a moving object. A new point is recorded each frame the
// object has moved at least `minVertexDistance` since the last one; points older than `time`
// seconds drop off. Width and colour go from the start values at the object to the end values at
// the oldest point. Clear() forgets every point (a pooled projectile reused elsewhere).
#pragma once

#include <span>
#include <vector>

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
    void Clear() {
        _points.clear();
        _first = 0;
    }
    int positionCount() const { return static_cast<int>(_points.size() - _first); }
    // Oldest first.
    std::span<const Point> points() const { return std::span<const Point>(_points).subspan(_first); }

    // Records the current position and drops expired points; LateUpdate calls it every frame.
    void Sample(double now);
    void LateUpdate() override;
    void OnEnable() override { Clear(); }

private:
    // Points from _first on are live; expired ones are dropped from the front by moving _first and
    // compacted now and then, so a trail that keeps its length reuses its storage (no allocation).
    std::vector<Point> _points;
    size_t _first = 0;
};

}  // namespace engine
