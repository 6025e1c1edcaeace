// TrajectoryLine: the aiming preview, a ballistic path drawn by a line renderer. The control
// schemes fill it every frame while aiming; the landing marker is placed along its segments.
#pragma once

#include "client/view/LaunchArc.h"
#include "engine/core/Math.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace Client {

class TrajectoryLine final : public engine::Behaviour {
public:
    engine::Ref<engine::LineRenderer> lineRenderer;

    void SetCount(int count);
    int GetCount() const;
    engine::Vector3 GetPoint(int index) const;
    engine::Vector3 GetLastPoint() const;  // (0, 0, 0) when the line has no points
    // Point i sits on `arc` at flight time timing.TimeOf(i).
    void SetPositions(const LaunchArc& arc, const PreviewTiming& timing);

    template <class V>
    void Reflect(V& v) {
        v("lineRenderer", lineRenderer);
    }
};

}  // namespace Client
