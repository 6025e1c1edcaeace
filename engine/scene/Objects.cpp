// Keeps the umbrella header compiling on its own.
#include "engine/scene/Objects.h"
