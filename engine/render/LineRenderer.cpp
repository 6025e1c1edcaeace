/*
 * Registers the component; its methods are defined inline in the header.
 */
#include "engine/render/LineRenderer.h"

namespace engine {

GS_REGISTER_COMPONENT(LineRenderer);

}  // namespace engine
