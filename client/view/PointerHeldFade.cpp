/*
 * Moves a canvas group's alpha one step per frame towards a target picked from mouse button 0, so
 * a press or release midway turns the fade round from where it stands.
 */
#include "client/view/PointerHeldFade.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(PointerHeldFade);

engine::CanvasGroup* PointerHeldFade::Group() {
    if (engine::CanvasGroup* g = group.get()) return g;
    return gameObject().GetComponent<engine::CanvasGroup>();
}

void PointerHeldFade::OnEnable() {
    if (engine::CanvasGroup* g = Group()) g->alpha = 1.0f;
}

void PointerHeldFade::Update() {
    engine::CanvasGroup* g = Group();
    if (g == nullptr) return;
    const float target = engine::Input::GetMouseButton(0) ? std::clamp(heldAlpha, 0.0f, 1.0f) : 1.0f;
    // Real time: a paused game still fades the hint when the player touches the screen.
    const float step = fadeSeconds > 0 ? engine::Time::UnscaledDeltaTime() / fadeSeconds : 1.0f;
    // With fadeSeconds 0.15, a 0.03 s frame moves alpha by 0.2; min and max stop it on the target
    // instead of past it.
    g->alpha = g->alpha < target ? std::min(target, g->alpha + step) : std::max(target, g->alpha - step);
}

}  // namespace Client
