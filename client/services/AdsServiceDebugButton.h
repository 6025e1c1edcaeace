// A hidden button that opens the advert SDK's mediation debugger: every fifth press opens it.
// The behaviour sits on the button's object; a click on it (or a direct OnPressed call) counts.
#pragma once

#include <cstdint>

#include "engine/scene/Behaviour.h"

namespace Client {

class AdsServiceDebugButton final : public engine::Behaviour {
public:
    int32_t pressCount = 0;  // presses since the debugger last opened, 0..4

    void OnPressed();
    void OnPointerClick(const engine::PointerEventData& event) override;

    template <class V>
    void Reflect(V& v) {
        v("pressCount", pressCount);
    }
};

}  // namespace Client
