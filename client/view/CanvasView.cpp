/*
 * Switches the level's screens and writes its labels through scene references, testing each for
 * null before use.
 */
#include "client/view/CanvasView.h"

#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(CanvasView);

void CanvasView::SetShown(engine::GameObject* object, bool shown) {
    if (object != nullptr) object->SetActive(shown);
}

// Acts on the object that owns the component, so the whole screen with its children is switched,
// not just the behaviour.
void CanvasView::SetShown(engine::Component* component, bool shown) {
    if (component != nullptr) component->gameObject().SetActive(shown);
}

void CanvasView::PlayWinFx() {
    for (const auto& ref : winFx) {
        engine::ParticleSystem* fx = ref.get();
        if (fx == nullptr) continue;
        // An effect under an inactive screen would not run; the win screen is shown first.
        fx->Stop(true);
        fx->Play();
    }
}

void CanvasView::SetCoinValue(int amount) {
    // The number is formatted once and the same text goes to every label, so all balances shown
    // agree.
    const std::string text = std::to_string(amount);
    for (const auto& label : coinLabels)
        if (engine::Text* t = label.get()) t->text = text;
}

void CanvasView::SetLevelText(const std::string& text) {
    for (const auto& label : levelLabels)
        if (engine::Text* t = label.get()) t->text = text;
}

std::string CanvasView::LevelText(int level) {
    return "关卡 " + std::to_string(level + 1);
}

}  // namespace Client
