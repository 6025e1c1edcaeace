// Purchased levels of the three upgrades. Upgrade id 0 is units, 1 is health, 2 is damage.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "client/config/UpgradeConfig.h"
#include "client/services/SaveFields.h"
#include "shared/Nrbf.h"

namespace Client {

class UpgradeSaves {
public:
    static constexpr std::string_view kClassName = "Client.UpgradeSaves";

    // Far beyond what coins can buy; keeps the cost and bonus products inside int32.
    static constexpr int32_t kMaxLevel = 1000;

    // Purchased levels, 0..kMaxLevel each.
    int32_t unitsLevel = 0;   // upgrade id 0
    int32_t hpLevel = 0;      // upgrade id 1
    int32_t damageLevel = 0;  // upgrade id 2

    // The level of upgrade `id`, -1 for an id that is no upgrade.
    int32_t GetLevelWithId(int id) const;

    // Health and damage bonuses of launched units.
    int32_t GetHpAdd(const UpgradeConfig& config) const { return config.hp.multiplier * hpLevel; }
    int32_t GetDamageAdd(const UpgradeConfig& config) const { return config.damage.multipler * damageLevel; }
    // Cost of the next purchase of each upgrade; -1 for an id that is no upgrade.
    int32_t GetCostUnits(const UpgradeConfig& config) const { return config.units.cost.Get(unitsLevel); }
    int32_t GetCostHp(const UpgradeConfig& config) const { return config.hp.cost.Get(hpLevel); }
    int32_t GetCostDamage(const UpgradeConfig& config) const { return config.damage.cost.Get(damageLevel); }
    int32_t GetCostWithId(int id, const UpgradeConfig& config) const {
        switch (id) {
            case 0:
                return GetCostUnits(config);
            case 1:
                return GetCostHp(config);
            case 2:
                return GetCostDamage(config);
            default:
                return -1;
        }
    }

    template <class V>
    void Reflect(V& v) {
        v("unitsLevel", unitsLevel, engine::Range(0, kMaxLevel));
        v("hpLevel", hpLevel, engine::Range(0, kMaxLevel));
        v("damageLevel", damageLevel, engine::Range(0, kMaxLevel));
    }
    Vortell::Nrbf::ClassObject ToNrbf() const { return SaveFields::ToNrbf(*this); }
    static std::unique_ptr<UpgradeSaves> FromNrbf(const Vortell::Nrbf::ClassObject& graph) {
        return SaveFields::FromNrbf<UpgradeSaves>(graph);
    }
};

}  // namespace Client
