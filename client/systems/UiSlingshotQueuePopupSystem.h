// UiSlingshotQueuePopupSystem: the launch-queue widget of the battle HUD. The icons show the
// launch-list entry in the slingshot and the two after it (repeating when fewer are unlocked) and
// are redrawn only when the slingshot's queue position moves; the first icon is grey exactly
// while the slingshot reloads; the reload bar is set every frame. Diactivate on the widget's
// entity hides the widget and removes the entity in the same frame.
#pragma once

#include "client/components/EconomyComponents.h"
#include "client/components/HudComponents.h"
#include "client/components/SlingshotComponents.h"
#include "client/config/Config.h"
#include "client/services/PlayerSaves.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class UiSlingshotQueuePopupSystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_popupFilter);
        v(_slingshotFilter);
        v(_playerSaves);
        v(_config);
    }
    void Run() override;

    // Slot i shows launch-list entry (queueId + i) mod N, N = the unlocked count.
    void SlotIconsUpdate(SlingshotQueuePopup& popup, const Slingshot& slingshot) const;
    // The first icon's look follows the charged state (grey while reloading).
    void OnChargedChange(SlingshotQueuePopup& popup, int slingshotEntity) const;
    // Bar = 1 - cooldown / cooldownDuration, clamped to 0..1; full without a cooldown duration.
    void ReloadUpdate(SlingshotQueuePopup& popup, const Slingshot& slingshot, int slingshotEntity) const;

private:
    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<UiSlingshotQueuePopup>>* _popupFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<Slingshot>>* _slingshotFilter = nullptr;
    PlayerSaves* _playerSaves = nullptr;
    Config* _config = nullptr;
};

}  // namespace Client
