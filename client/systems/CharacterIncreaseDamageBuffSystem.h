// CharacterIncreaseDamageBuffSystem: raises every blow about to land by the number of damage auras
// its attacker stands in (CharacterIncreaseDamageBuff.amount).
#pragma once

#include "client/components/DamageComponents.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class CharacterIncreaseDamageBuffSystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_filter);
    }
    void Run() override;

private:
    engine::ecs::Filter<engine::ecs::Inc<CharacterDamagePrepare>>* _filter = nullptr;
};

}  // namespace Client
