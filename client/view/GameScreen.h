// GameScreen: the battle HUD's root; the door's health bar hangs under it.
#pragma once

#include "client/view/ProgressBar.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace Client {

class GameScreen final : public engine::Behaviour {
public:
    engine::Ref<ProgressBar> progressBar;  // the door's health

    template <class V>
    void Reflect(V& v) {
        v("progressBar", progressBar);
    }
};

}  // namespace Client
