// The scene object of the third analytics SDK. Creating it does not start the SDK; whoever
// instantiates it calls ThirdAnalyticsSdk::Initialize afterwards, as the real SDK requires.
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"

namespace engine::sdk {

class ThirdAnalyticsSdkObject final : public Behaviour {
public:
    std::string gameKey;  // the game's key at that analytics service (deployment data)

    template <class V>
    void Reflect(V& v) {
        v("gameKey", gameKey);
    }
};

}  // namespace engine::sdk
