/*
 * Runs one opening of the settings panel. Init must come before Start, which shows the panel and
 * subscribes to its close button and privacy label. A close click destroys this object, and
 * OnDestroy then hides the panel and unsubscribes.
 */
#include "client/view/SettingsScreenBehaviour.h"

#include "client/components/UiComponents.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace Client {

void SettingsScreenBehaviour::Init(SettingsScreen* settingsScreen, engine::ecs::World* ecsWorld) {
    _settingsScreen = settingsScreen;
    _ecsWorld = ecsWorld != nullptr ? ecsWorld->Ref() : engine::ecs::WorldRef();
}

void SettingsScreenBehaviour::Start() {
    SettingsScreen* screen = _settingsScreen.get();
    if (screen == nullptr) {
        engine::Log::Warning("SettingsScreenBehaviour: no settings screen");
        return;
    }
    screen->gameObject().SetActive(true);
    if (engine::Button* close = screen->closeButton.get())
        _closeListener = close->onClick.AddListener([this] { OnCloseButtonClick(); });
    if (UiClickAction* privacy = screen->privacyLabelClickAction.get())
        _privacyListener = privacy->onAction.AddListener([this] { OnPrivacyLabelClick(); });
}

void SettingsScreenBehaviour::OnDestroy() {
    SettingsScreen* screen = _settingsScreen.get();
    if (screen == nullptr) return;  // the scene is going away with it
    screen->gameObject().SetActive(false);
    // The listeners capture this, and the panel outlives this object, so a subscription left
    // behind would call into a destroyed behaviour.
    if (engine::Button* close = screen->closeButton.get(); close != nullptr && _closeListener != 0)
        close->onClick.RemoveListener(_closeListener);
    if (UiClickAction* privacy = screen->privacyLabelClickAction.get();
        privacy != nullptr && _privacyListener != 0)
        privacy->onAction.RemoveListener(_privacyListener);
    _closeListener = _privacyListener = 0;
}

void SettingsScreenBehaviour::OnCloseButtonClick() {
    // Hiding and unsubscribing are left to OnDestroy, so they also happen when the object is
    // destroyed in some other way.
    engine::Destroy(&gameObject());
}

void SettingsScreenBehaviour::OnPrivacyLabelClick() {
    engine::ecs::World* world = _ecsWorld.Get();
    // The world may be gone or no longer alive; in both cases the click is dropped before an
    // entity is created.
    if (world == nullptr || !world->IsAlive()) return;
    // The request is a component on a new entity; Get is called for that effect and its result is
    // unused.
    world->Get<GdrpScreenShowCmd>(world->NewEntity());
}

}  // namespace Client
