#include "engine/render/TrailRenderer.h"

#include "engine/core/Time.h"

namespace engine {

GS_REGISTER_COMPONENT(TrailRenderer);

void TrailRenderer::Sample(double now) {
    while (!_points.empty() && now - _points.front().birth > time) _points.pop_front();
    if (!emitting) return;
    const Vector3 p = transform().position();
    if (_points.empty() || glm::distance(_points.back().position, p) >= minVertexDistance)
        _points.push_back({p, now});
}

void TrailRenderer::LateUpdate() {
    Sample(Time::TimeSinceStart());
}

}  // namespace engine
