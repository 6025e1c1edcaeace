// Demo-only: makes the animator on this object play a named state from a normalised time when
// the scene starts (a pose gallery holds a clip still by giving the animator speed 0).
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"

namespace engine {

class DemoPlayState final : public Behaviour {
public:
    std::string state;         // state name in the animator's controller
    float normalizedTime = 0;  // where to start, 0..1 of the clip
    int layer = 0;

    template <class V>
    void Reflect(V& v) {
        v("state", state);
        v("normalizedTime", normalizedTime);
        v("layer", layer);
    }

    void Start() override;
};

}  // namespace engine
