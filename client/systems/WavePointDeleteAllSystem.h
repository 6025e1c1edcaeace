// WavePointDeleteAllSystem: at the end of a battle every wave point goes. Nobody removes the
// command, so once a battle has ended no wave point survives a frame.
#pragma once

#include "client/components/WaveComponents.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class WavePointDeleteAllSystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_cmdFilter);
        v(_filter);
    }
    void Run() override {
        if (_cmdFilter->Count() == 0) return;
        for (auto e : *_filter) _world->DestroyEntity(e);
    }

private:
    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<WavePointDeleteAllCmd>>* _cmdFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<WavePoint>>* _filter = nullptr;
};

}  // namespace Client
