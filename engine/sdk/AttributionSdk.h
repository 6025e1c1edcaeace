// The attribution SDK: it starts when its scene object is created (the object's behaviour calls
// OnObjectCreated from its creation hook); the game does nothing else with it. The start is
// logged once per process; later objects only count.
#pragma once

namespace engine::sdk {

class AttributionSdk {
public:
    static void OnObjectCreated();
    static bool IsStarted();
    static int ObjectCount();  // objects created in this process
    static void Reset();       // tests
};

}  // namespace engine::sdk
