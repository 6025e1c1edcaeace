// UpgradePopup: the lobby's upgrade panel. Buttons and slots are listed in upgrade-id order
// (units, hp, damage); UiUpgradePopupSystem drives them.
#pragma once

#include <vector>

#include "client/view/UiButtonStyle.h"
#include "client/view/UiUpgradePopupSlot.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace Client {

class UpgradePopup final : public engine::Behaviour {
public:
    std::vector<engine::Ref<UIButtonStyle>> buttons;
    std::vector<engine::Ref<UpgradePopupSlot>> slots;

    template <class V>
    void Reflect(V& v) {
        v("buttons", buttons);
        v("slots", slots);
    }

    // The slot of upgrade `id`, or null when there is none.
    UpgradePopupSlot* GetSlot(int id) const {
        return id >= 0 && id < static_cast<int>(slots.size()) ? slots[static_cast<size_t>(id)].get()
                                                              : nullptr;
    }
};

}  // namespace Client
