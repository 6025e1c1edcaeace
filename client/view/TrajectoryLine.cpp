/*
 * Passes the aiming preview on to a line renderer, which holds the points; nothing is cached here.
 * SetCount has to come before SetPositions, which fills only the points that already exist.
 * Without a renderer, writes do nothing and reads give 0 or the origin.
 */
#include "client/view/TrajectoryLine.h"

#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(TrajectoryLine);

void TrajectoryLine::SetCount(int count) {
    if (engine::LineRenderer* line = lineRenderer.get()) line->SetPositionCount(count);
}

int TrajectoryLine::GetCount() const {
    const engine::LineRenderer* line = lineRenderer.get();
    return line != nullptr ? line->positionCount() : 0;
}

engine::Vector3 TrajectoryLine::GetPoint(int index) const {
    const engine::LineRenderer* line = lineRenderer.get();
    return line != nullptr ? line->GetPosition(index) : engine::Vector3(0);
}

engine::Vector3 TrajectoryLine::GetLastPoint() const {
    return GetPoint(GetCount() - 1);
}

void TrajectoryLine::SetPositions(const LaunchArc& arc, const PreviewTiming& timing) {
    engine::LineRenderer* line = lineRenderer.get();
    if (line == nullptr) return;
    // Only the index goes into TimeOf, so the timing alone decides the spacing.
    for (int i = 0; i < line->positionCount(); ++i)
        line->SetPosition(i, arc.At(timing.TimeOf(static_cast<float>(i))));
}

}  // namespace Client
