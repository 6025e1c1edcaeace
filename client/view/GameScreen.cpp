/*
 * Registers the HUD root component, which just holds a reference.
 */
#include "client/view/GameScreen.h"

#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(GameScreen);

}  // namespace Client
