/*
 * Keeps the launch-queue widget in step with the first slingshot found. Queue position and charged
 * state are compared each frame with copies cached on the widget's entity, and the matching update
 * runs only on a difference, while the bar fill is computed afresh. The icons come from the
 * player's unlocked launch list. Without a slingshot or a view those updates are skipped, but
 * removal of the entity still works.
 */
#include "client/systems/UiSlingshotQueuePopupSystem.h"

#include <algorithm>

#include "client/systems/PlayerSavesExtension.h"
#include "client/systems/SlingshotExtension.h"
#include "engine/scene/GameObject.h"

namespace Client {

namespace {
void SetShown(SlingshotQueuePopup* popup, bool shown) {
    if (popup != nullptr) popup->gameObject().SetActive(shown);
}
}  // namespace

void UiSlingshotQueuePopupSystem::Run() {
    for (auto e : *_popupFilter) {
        UiSlingshotQueuePopup& state = _popupFilter->Get1(e);
        SlingshotQueuePopup* popup = state.view.get();
        if (state.needInit) {
            SetShown(popup, true);
            state.needInit = false;
        }
        if (popup != nullptr && _slingshotFilter->Count() > 0) {
            const int slingshotEntity = _slingshotFilter->Entity(0);
            const Slingshot& slingshot = _slingshotFilter->Get1(slingshotEntity);
            if (slingshot.queueId != state.cachedQueueId) {
                SlotIconsUpdate(*popup, slingshot);
                state.cachedQueueId = slingshot.queueId;
            }
            const bool charged = SlingshotExtension::IsCharged(*_world, slingshotEntity);
            if (charged != state.cachedIsCharged) {
                OnChargedChange(*popup, slingshotEntity);
                state.cachedIsCharged = charged;
            }
            ReloadUpdate(*popup, slingshot, slingshotEntity);
        }
        // Tested last and outside the slingshot check, so the widget can also go when no slingshot
        // exists. `state` belongs to the entity and must not be used after the destroy.
        if (_world->Has<Diactivate>(e)) {
            SetShown(popup, false);
            _world->DestroyEntity(e);
        }
    }
}

void UiSlingshotQueuePopupSystem::SlotIconsUpdate(SlingshotQueuePopup& popup,
                                                  const Slingshot& slingshot) const {
    const PlayerExperienceConfig* experience = _config->playerExperience.get();
    if (experience == nullptr) return;
    const int count = PlayerSavesExtension::GetUnlockUnitsCount(*_playerSaves, *experience);
    if (count <= 0) return;  // nothing unlocked: the icons keep their authored look
    for (int slot = 0; slot < SlingshotQueuePopup::kShownSlots; ++slot) {
        // The double modulo keeps the entry within 0..count-1 even for a negative queueId. With 3
        // unlocked, queueId 4 gives entries 1, 2, 0 and queueId -1 gives 2, 0, 1.
        const int entry = ((slingshot.queueId + slot) % count + count) % count;
        if (const PlayerLockItemConfig* item = experience->ItemAt(entry))
            popup.SetSlotSprite(slot, item->slingshotQueueSprite);
    }
}

void UiSlingshotQueuePopupSystem::OnChargedChange(SlingshotQueuePopup& popup, int slingshotEntity) const {
    popup.SetFirstSlotIconGrayState(SlingshotExtension::IsCharged(*_world, slingshotEntity));
}

void UiSlingshotQueuePopupSystem::ReloadUpdate(SlingshotQueuePopup& popup, const Slingshot& slingshot,
                                               int slingshotEntity) const {
    const SlingshotView* view = slingshot.view.get();
    const float duration = view != nullptr ? view->cooldownDuration : 0.0f;
    float fill = 1;
    // A cooldown of 0.5 s out of 2 s gives 0.75. A zero duration skips the division and leaves the
    // bar full.
    if (duration > 0) fill = 1 - SlingshotExtension::GetCooldown(*_world, slingshotEntity) / duration;
    popup.SetBarFillAmount(std::clamp(fill, 0.0f, 1.0f));
}

}  // namespace Client
