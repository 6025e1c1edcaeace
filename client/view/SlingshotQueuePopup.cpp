/*
 * Applies the reload bar's fill, the first icon's material and the slot sprites, skipping widgets
 * that are not set.
 */
#include "client/view/SlingshotQueuePopup.h"

#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(SlingshotQueuePopup);

void SlingshotQueuePopup::SetBarFillAmount(float value) {
    // Passed on as given, without the clamping ProgressBar does.
    if (engine::Image* image = barImage.get()) image->fillAmount = value;
}

void SlingshotQueuePopup::SetFirstSlotIconGrayState(bool charged) {
    if (slotIcons.empty()) return;
    engine::Image* icon = slotIcons[0].get();
    if (icon == nullptr) return;
    if (charged) {
        // An empty material reference brings back the icon's normal look.
        icon->material = {};
    } else {
        icon->material = greyscaleMaterial ? greyscaleMaterial : engine::Graphic::GreyscaleMaterial();
    }
}

void SlingshotQueuePopup::SetSlotSprite(int slot, const engine::AssetRef<engine::Sprite>& sprite) {
    // Negative slots are rejected before the cast to size_t, which would turn -1 into a huge
    // index.
    if (slot < 0 || slot >= static_cast<int>(slotIcons.size())) return;
    if (engine::Image* icon = slotIcons[static_cast<size_t>(slot)].get()) icon->sprite = sprite;
}

}  // namespace Client
