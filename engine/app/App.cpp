#include "engine/app/App.h"
#include "engine/app/Options.h"
#include "engine/app/TestHarness.h"
