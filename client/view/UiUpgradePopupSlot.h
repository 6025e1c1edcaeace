// UpgradePopupSlot: one upgrade of the popup: its clickable button, three alternative
// decorations (price, maxed out, free for a video) and the price and level labels.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Tween.h"
#include "engine/ui/Text.h"

namespace Client {

class UpgradePopupSlot final : public engine::Behaviour {
public:
    enum class ButtonState : int32_t { Money = 0, MaxLevel = 1, RewardedAd = 2 };

    engine::Ref<engine::GameObject> buttonObject;  // hidden at the maximum level: nothing to buy
    engine::Ref<engine::GameObject> buttonMoneyState;
    engine::Ref<engine::GameObject> buttonMaxLevelState;
    engine::Ref<engine::GameObject> buttonRewardedAdState;
    engine::Ref<engine::Text> moneyLabel;
    engine::Ref<engine::Text> levelLabel;
    engine::Ref<engine::Text> effectLabel;  // what the next purchase adds, e.g. "生命 +10"

    template <class V>
    void Reflect(V& v) {
        v("buttonObject", buttonObject);
        v("buttonMoneyState", buttonMoneyState);
        v("buttonMaxLevelState", buttonMaxLevelState);
        v("buttonRewardedAdState", buttonRewardedAdState);
        v("moneyLabel", moneyLabel);
        v("levelLabel", levelLabel);
        v("effectLabel", effectLabel);
    }

    void SetButtonState(ButtonState state);
    void SetMoneyLabelValue(int32_t value);
    // Shows "等级 N" for the player-facing level N.
    void SetLevelLabelValue(int32_t level);
    void SetEffectLabel(std::string text);
    // A purchase's feedback: the slot swells by kPopScale and settles back over kPopSeconds (real
    // time); a pop during a pop starts over from the normal size.
    void Pop();

    static constexpr float kPopScale = 1.15f;
    static constexpr float kPopSeconds = 0.25f;

private:
    engine::Tween _pop;
};

}  // namespace Client
