// PointerHeldFade: fades a widget subtree while the pointer is held down, and brings it back when
// the pointer is released, so that a hint over the battle never stands between a player who is
// aiming and what they aim at. It drives the alpha of a CanvasGroup on the widget; clicks are left
// alone (a faded widget keeps whatever the group says about raycasts).
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/ui/CanvasGroup.h"

namespace Client {

class PointerHeldFade final : public engine::Behaviour {
public:
    engine::Ref<engine::CanvasGroup> group;  // the subtree's group; none: the object's own
    float heldAlpha = 0.1f;                  // 0..1, while the pointer is down
    float fadeSeconds = 0.15f;               // from full to heldAlpha and back; 0 switches at once

    template <class V>
    void Reflect(V& v) {
        v("group", group);
        v("heldAlpha", heldAlpha);
        v("fadeSeconds", fadeSeconds);
    }

    void OnEnable() override;  // shown at full alpha, even if the pointer is down already
    void Update() override;

private:
    engine::CanvasGroup* Group();
};

}  // namespace Client
