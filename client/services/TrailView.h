// TrailView: the behaviour on every trail template; it finds the object's trail renderer once.
#pragma once

#include "engine/render/TrailRenderer.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace Client {

class TrailView final : public engine::Behaviour {
public:
    void Awake() override { _trailRenderer = GetComponent<engine::TrailRenderer>(); }
    // Forgets the points of an earlier flight.
    void ResetForPool() {
        if (engine::TrailRenderer* trail = _trailRenderer.get()) trail->Clear();
    }
    engine::TrailRenderer* trailRenderer() const { return _trailRenderer.get(); }

private:
    engine::Ref<engine::TrailRenderer> _trailRenderer;
};

}  // namespace Client
