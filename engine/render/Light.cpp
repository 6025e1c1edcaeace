#include "engine/render/Light.h"

namespace engine {

GS_REGISTER_COMPONENT(Light);

}  // namespace engine
