// UiButtonSystem: draws each UiButton normally while the balance reaches its `money` and grey
// otherwise. The material is written only when affordability changes (or on a button's first
// frame), so the graphics are not touched every frame.
#pragma once

#include "client/components/EconomyComponents.h"
#include "client/services/MoneyService.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class UiButtonSystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_buttonFilter);
        v(_moneyService);
    }
    void Run() override;

private:
    engine::ecs::Filter<engine::ecs::Inc<UiButton>>* _buttonFilter = nullptr;
    MoneyService* _moneyService = nullptr;
};

}  // namespace Client
