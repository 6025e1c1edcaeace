// SlingshotQueuePopup: the launch-queue widget of the battle HUD. It shows the item in the
// slingshot and the two after it, greys the first icon while the slingshot reloads and fills a
// bar as the reload progresses. The widget only draws; UiSlingshotQueuePopupSystem decides what.
#pragma once

#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

namespace Client {

class SlingshotQueuePopup final : public engine::Behaviour {
public:
    static constexpr int kShownSlots = 3;  // slots the queue system fills

    std::vector<engine::Ref<engine::Image>> slotIcons;     // slot 0 is the loaded item; at least 3
    engine::Ref<engine::Image> barImage;                   // reload progress (fill amount)
    engine::AssetRef<engine::Material> greyscaleMaterial;  // none: the engine's greyscale material

    template <class V>
    void Reflect(V& v) {
        v("slotIcons", slotIcons);
        v("barImage", barImage);
        v("greyscaleMaterial", greyscaleMaterial);
    }

    void SetBarFillAmount(float value);
    // true: the first icon's normal look; false: drawn in grey (reloading).
    void SetFirstSlotIconGrayState(bool charged);
    // Missing slots are skipped, so a widget with fewer icons still plays.
    void SetSlotSprite(int slot, const engine::AssetRef<engine::Sprite>& sprite);
};

}  // namespace Client
