#include "client/view/SettingsScreen.h"

#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(SettingsScreen);

}  // namespace Client
