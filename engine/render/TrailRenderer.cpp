/*
 * Keeps a moving object's recent positions as timed points, dropping expired ones before it adds a
 * new one, even while not emitting.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/Time.h"

namespace engine {

GS_REGISTER_COMPONENT(TrailRenderer);

void TrailRenderer::Sample(double now) {
    while (_first < _points.size() && now - _points[_first].birth > time) ++_first;
    if (_first == _points.size()) {
        _points.clear();
        _first = 0;
    } else if (_first > 0 && _first * 2 >= _points.size()) {
        // Waiting until half the points have expired keeps erasing rare: with 10 points and 5
        // expired, the 5 live ones move to the front.
        _points.erase(_points.begin(), _points.begin() + static_cast<std::ptrdiff_t>(_first));
        _first = 0;
    }
    if (!emitting) return;
    const Vector3 p = transform().position();
    if (_first == _points.size() || glm::distance(_points.back().position, p) >= minVertexDistance)
        _points.push_back({p, now});
}

void TrailRenderer::LateUpdate() {
    Sample(Time::TimeSinceStart());
}

}  // namespace engine
