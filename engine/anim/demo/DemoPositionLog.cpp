/*
 * Measures how fast each target moves and turns that into readable log lines. Start takes the
 * first positions, LateUpdate derives a speed from each later one, and Report formats the latest
 * values for both the periodic and the final log. Targets that have gone keep their index, so the
 * arrays stay in step.
 */
#include "engine/anim/demo/DemoPositionLog.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"

namespace engine {

GS_REGISTER_COMPONENT(DemoPositionLog);

// Falls back to the target itself when the child is not found, so the result is null only when the
// target is gone.
Transform* DemoPositionLog::Tracked(size_t i) const {
    Transform* t = targets[i].get();
    if (!t || childPath.empty()) return t;
    Transform* child = t->Find(childPath);
    return child ? child : t;
}

void DemoPositionLog::Start() {
    _last.assign(targets.size(), Vector3(0));
    _speed.assign(targets.size(), 0.0f);
    // Without these starting positions the first speed would be measured from the origin.
    for (size_t i = 0; i < targets.size(); ++i)
        if (Transform* t = Tracked(i)) _last[i] = t->position();
}

void DemoPositionLog::LateUpdate() {
    const float dt = Time::DeltaTime();
    // The second bound covers targets added after Start, which have no stored position.
    for (size_t i = 0; i < targets.size() && i < _last.size(); ++i) {
        Transform* t = Tracked(i);
        if (!t) continue;
        const Vector3 p = t->position();
        // Moving 0.1 m in a 0.02 s frame gives 5 m/s; a frame of zero length gives 0 instead of a
        // division by zero.
        _speed[i] = dt > 0 ? glm::length(p - _last[i]) / dt : 0.0f;
        _last[i] = p;
    }
    ++_frames;
    if (logEveryFrames > 0 && _frames % logEveryFrames == 0)
        for (const auto& line : Report()) Log::Info(line, name());
}

void DemoPositionLog::OnApplicationQuit() {
    Log::Info(label + ": end after " + std::to_string(_frames) + " frames", name());
    for (const auto& line : Report()) Log::Info(line, name());
}

std::vector<std::string> DemoPositionLog::Report() const {
    std::vector<std::string> lines;
    for (size_t i = 0; i < targets.size(); ++i) {
        Transform* root = targets[i].get();
        if (!root) {
            lines.push_back(label + ": target " + std::to_string(i) + " is gone");
            continue;
        }
        const Vector3 p = Tracked(i)->position();
        const float speed = i < _speed.size() ? _speed[i] : 0.0f;
        char buf[160];
        // Text beyond 159 characters is cut; the label is joined outside the buffer, so its length
        // does not matter.
        std::snprintf(buf, sizeof buf, ": %s at (%.2f, %.2f, %.2f), speed %.2f m/s, %s", root->name().c_str(),
                      p.x, p.y, p.z, speed, p.y < lyingHeight ? "lying" : "upright");
        lines.push_back(label + buf);
    }
    return lines;
}

}  // namespace engine
