// Experience and the number of unlocked launch items.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "shared/Nrbf.h"

namespace Client {

class PlayerSaves {
public:
    static constexpr std::string_view kClassName = "Client.PlayerSaves";

    int32_t openUnitsCount = 2;  // unlocked entries of PlayerExperienceConfig.lockItems; a new save has 2
    int32_t experience = 0;      // progress to the next unlock, 0..99; 100 completes it

    Vortell::Nrbf::ClassObject ToNrbf() const;
    static std::unique_ptr<PlayerSaves> FromNrbf(const Vortell::Nrbf::ClassObject& graph);
};

}  // namespace Client
