/*
 * Writes what the caller decides into one upgrade's scene objects: visibility through Show, label
 * text through Write, and a scale pulse through Pop. Only the tween handle is kept between calls.
 * Both helpers skip an unset reference, so a slot may lack some parts.
 */
#include "client/view/UiUpgradePopupSlot.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/scene/Reflection.h"
#include "engine/scene/Tween.h"

namespace Client {

GS_REGISTER_COMPONENT(UpgradePopupSlot);

namespace {
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}
void Write(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.get()) t->text = std::move(text);
}
}  // namespace

void UpgradePopupSlot::SetButtonState(ButtonState state) {
    Show(buttonMoneyState, state == ButtonState::Money);
    Show(buttonMaxLevelState, state == ButtonState::MaxLevel);
    Show(buttonRewardedAdState, state == ButtonState::RewardedAd);
    Show(buttonObject, state != ButtonState::MaxLevel);
}

void UpgradePopupSlot::SetMoneyLabelValue(int32_t value) {
    Write(moneyLabel, std::to_string(value));
}

void UpgradePopupSlot::SetLevelLabelValue(int32_t level) {
    Write(levelLabel, "等级 " + std::to_string(level));
}

void UpgradePopupSlot::SetEffectLabel(std::string text) {
    Write(effectLabel, std::move(text));
}

void UpgradePopupSlot::Pop() {
    engine::Transform& t = transform();
    // The old tween has to end first, or two would write the scale at once.
    if (_pop.isActive()) _pop.Kill();
    t.SetLocalScale(engine::Vector3(1.0f));
    _pop = engine::Tweens::Value(
               0.0f, 1.0f, kPopSeconds,
               [&t](float k) {
                   // Half a sine wave swells and settles in one tween: k = 0 gives 1, k = 0.5
                   // gives 1.15, k = 1 returns to about 1.
                   t.SetLocalScale(engine::Vector3(1.0f + (kPopScale - 1.0f) * std::sin(k * 3.14159265f)));
               },
               engine::Ease::Linear, this)
               .SetUnscaled();
}

}  // namespace Client
