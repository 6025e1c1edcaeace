/*
 * Registers the component with the engine; no spawning logic runs here.
 */
#include "client/view/EnemyWavePoint.h"

#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(EnemyWavePoint);

}  // namespace Client
