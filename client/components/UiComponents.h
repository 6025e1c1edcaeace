// Component records of the screens: the first-shot hint and the consent-screen request that the
// settings screen's privacy label posts.
#pragma once

#include <cstdint>

#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace Client {

// The first-shot hint, on an entity of its own from battle start until the first launch.
struct UiGameHelper {
    enum : int32_t { kNotStarted = 0, kWaiting = 1, kShown = 2 };

    engine::Ref<engine::GameObject> view;  // the hint's screen object
    int32_t state = kNotStarted;
    float time = 0;  // seconds since the hint entity started

    void Init(engine::GameObject* hintView) { view = hintView; }
    static void AutoReset(UiGameHelper& h) { h = UiGameHelper{}; }
};

// Asks for the consent screen to be shown at once (tag, on an entity of its own).
struct GdrpScreenShowCmd {};

}  // namespace Client
