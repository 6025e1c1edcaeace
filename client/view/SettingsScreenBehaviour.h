// SettingsScreenBehaviour: one opening of the settings screen, on a scene object of its own that
// the click router creates. It shows the screen when it starts, destroys its own object when the
// close button is clicked, and hides the screen when it goes. Several openings may share the one
// screen: each listens to the close button itself, so one click closes them all.
//
// The world is held weakly: a privacy click after the level's world is gone posts nothing.
#pragma once

#include "client/view/SettingsScreen.h"
#include "engine/ecs/World.h"
#include "engine/ecs/WorldRef.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/ui/UiAction.h"

namespace Client {

class SettingsScreenBehaviour final : public engine::Behaviour {
public:
    void Init(SettingsScreen* settingsScreen, engine::ecs::World* ecsWorld);

    void Start() override;
    void OnDestroy() override;

    void OnCloseButtonClick();
    // Asks for the consent screen, whatever the player answered before.
    void OnPrivacyLabelClick();

private:
    engine::Ref<SettingsScreen> _settingsScreen;
    engine::ecs::WorldRef _ecsWorld;
    // Listener ids on the widgets, 0 while not subscribed.
    engine::UiAction::ListenerId _closeListener = 0;
    engine::UiAction::ListenerId _privacyListener = 0;
};

}  // namespace Client
