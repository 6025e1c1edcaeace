// Purchased levels of the three upgrades. Upgrade id 0 is units, 1 is health, 2 is damage.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "shared/Nrbf.h"

namespace Client {

class UpgradeSaves {
public:
    static constexpr std::string_view kClassName = "Client.UpgradeSaves";

    int32_t unitsLevel = 0;   // upgrade id 0
    int32_t hpLevel = 0;      // upgrade id 1
    int32_t damageLevel = 0;  // upgrade id 2

    // The level of upgrade `id`, -1 for an id that is no upgrade.
    int32_t GetLevelWithId(int id) const;

    Vortell::Nrbf::ClassObject ToNrbf() const;
    static std::unique_ptr<UpgradeSaves> FromNrbf(const Vortell::Nrbf::ClassObject& graph);
};

}  // namespace Client
