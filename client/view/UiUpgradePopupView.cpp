/*
 * Registers UpgradePopup as a component through the scene reflection macro.
 */
#include "client/view/UiUpgradePopupView.h"

#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(UpgradePopup);

}  // namespace Client
