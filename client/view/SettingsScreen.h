// SettingsScreen: the settings panel's root and the two widgets its behaviour listens to. The
// panel itself holds no state; each opening is a SettingsScreenBehaviour of its own.
#pragma once

#include "client/view/UiClickAction.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"

namespace Client {

class SettingsScreen final : public engine::Behaviour {
public:
    engine::Ref<engine::Button> closeButton;
    engine::Ref<UiClickAction> privacyLabelClickAction;  // reopens the consent screen

    template <class V>
    void Reflect(V& v) {
        v("closeButton", closeButton);
        v("privacyLabelClickAction", privacyLabelClickAction);
    }
};

}  // namespace Client
