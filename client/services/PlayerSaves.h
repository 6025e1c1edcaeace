// Experience and the number of unlocked launch items.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "client/services/SaveFields.h"
#include "shared/Nrbf.h"

namespace Client {

class PlayerSaves {
public:
    static constexpr std::string_view kClassName = "Client.PlayerSaves";

    static constexpr int32_t kNewOpenUnitsCount = 2;
    static constexpr int32_t kMaxOpenUnitsCount =
        1000;                                      // far beyond any lock list; keeps +1 from overflowing
    static constexpr int32_t kMaxExperience = 99;  // a full bar (100) unlocks at once and restarts at 0

    // Unlocked entries of PlayerExperienceConfig.lockItems, 1..kMaxOpenUnitsCount; a new save has 2.
    int32_t openUnitsCount = kNewOpenUnitsCount;
    int32_t experience = 0;  // progress to the next unlock, 0..kMaxExperience

    // A count below 1 is mended to a new save's kNewOpenUnitsCount.
    template <class V>
    void Reflect(V& v) {
        v("openUnitsCount", openUnitsCount, engine::Range(1, kMaxOpenUnitsCount));
        v("experience", experience, engine::Range(0, kMaxExperience));
    }
    Vortell::Nrbf::ClassObject ToNrbf() const { return SaveFields::ToNrbf(*this); }
    static std::unique_ptr<PlayerSaves> FromNrbf(const Vortell::Nrbf::ClassObject& graph) {
        return SaveFields::FromNrbf<PlayerSaves>(graph);
    }
};

}  // namespace Client
