// Demo-only: tracks a few objects and logs where they ended up when the run ends (and, when
// asked, every N frames), so a headless run of a demo scene leaves a readable account:
//   "PhysicsDemo: Ragdoll1 at (1.20, 0.14, -0.35), speed 0.00 m/s, lying"
// Each target may name a child path (`childPath`, e.g. "Hips") whose position is the one that
// moves; speed comes from the position change over the last frame.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace engine {

class DemoPositionLog final : public Behaviour {
public:
    std::string label = "Demo";           // prefix of every line
    std::vector<Ref<Transform>> targets;  // objects to report
    std::string childPath;                // optional child of each target to report instead
    int logEveryFrames = 0;               // 0: only at the end of the run
    float lyingHeight = 0.4f;             // metres: below this the tracked point counts as lying

    template <class V>
    void Reflect(V& v) {
        v("label", label);
        v("targets", targets);
        v("childPath", childPath);
        v("logEveryFrames", logEveryFrames);
        v("lyingHeight", lyingHeight);
    }

    void Start() override;
    void LateUpdate() override;
    void OnApplicationQuit() override;

    // The lines a report would log now (tests read them without a log capture).
    std::vector<std::string> Report() const;

private:
    Transform* Tracked(size_t i) const;
    std::vector<Vector3> _last;
    std::vector<float> _speed;
    long _frames = 0;
};

}  // namespace engine
