/*
 * Registers the stone's behaviour, whose collision callbacks are inline in the header.
 */
#include "client/view/ProjectileStoneView.h"

#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT_AS(ProjectileStoneView, "ProjectileStone");

}  // namespace Client
