// ServicesInit: creates the process-wide services once, at creation of the first scene (or of any
// scene that can be opened first): the saved state, and the persistent object carrying the advert
// service and the analytics start-up. Also caps the frame rate at 60, every time.
#pragma once

#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Template.h"

namespace Client {

class ServicesInit final : public engine::Behaviour {
public:
    engine::AssetRef<engine::Template> netServicesPrefab;  // root carries NetServicesInit and AdsService

    template <class V>
    void Reflect(V& v) {
        v("netServicesPrefab", netServicesPrefab);
    }

    void Awake() override;
};

}  // namespace Client
