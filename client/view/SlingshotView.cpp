/*
 * Registers the slingshot component, which holds tuning and scene references only.
 */
#include "client/view/SlingshotView.h"

#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(SlingshotView);

}  // namespace Client
