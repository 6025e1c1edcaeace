// TrajectoryLine: the aiming preview, a ballistic path drawn by a line renderer. The control
// schemes fill it every frame while aiming; the landing marker is placed along its segments.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace Client {

class TrajectoryLine final : public engine::Behaviour {
public:
    engine::Ref<engine::LineRenderer> lineRenderer;

    // Where a body launched from `origin` with `velocity` is after `t` seconds under `gravity`.
    static engine::Vector3 PointAt(const engine::Vector3& gravity, const engine::Vector3& origin,
                                   const engine::Vector3& velocity, float t) {
        return origin + velocity * t + gravity * (t * t * 0.5f);
    }

    void SetCount(int count);
    int GetCount() const;
    engine::Vector3 GetPoint(int index) const;
    engine::Vector3 GetLastPoint() const;  // (0, 0, 0) when the line has no points
    // Point i sits at flight time i * timeStep + startOffset.
    void SetPositionsWithGravity(const engine::Vector3& gravity, const engine::Vector3& origin,
                                 const engine::Vector3& velocity, float timeStep, float startOffset);

    template <class V>
    void Reflect(V& v) {
        v("lineRenderer", lineRenderer);
    }
};

}  // namespace Client
