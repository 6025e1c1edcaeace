/*
 * Switches a button's graphics between materials, working on a list that is either authored or
 * gathered on waking.
 */
#include "client/view/UiButtonStyle.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(UIButtonStyle);

void UIButtonStyle::Awake() {
    if (!autoFind) return;
    // Drops authored entries, so a graphic listed by hand does not appear twice.
    graphics.clear();
    for (engine::Graphic* graphic : GetComponentsInChildren<engine::Graphic>())
        graphics.emplace_back(graphic);
}

void UIButtonStyle::SetMaterial(const engine::AssetRef<engine::Material>& material) {
    for (const auto& ref : graphics)
        if (engine::Graphic* graphic = ref.get()) graphic->material = material;
}

}  // namespace Client
