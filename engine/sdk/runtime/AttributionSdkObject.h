// The scene object of the attribution SDK: creating it starts the SDK (AttributionSdk).
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"

namespace engine::sdk {

class AttributionSdkObject final : public Behaviour {
public:
    std::string appToken;  // the application's token at the attribution service (deployment data)

    void Awake() override;

    template <class V>
    void Reflect(V& v) {
        v("appToken", appToken);
    }
};

}  // namespace engine::sdk
