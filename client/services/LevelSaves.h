// The level counter, 0-based; the player sees level + 1 (LevelSavesExtension::GetLevelForText).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "client/services/SaveFields.h"
#include "shared/Nrbf.h"

namespace Client {

class LevelSaves {
public:
    static constexpr std::string_view kClassName = "Client.LevelSaves";

    static constexpr int32_t kMaxLevel = 1'000'000;  // keeps level + 1 and the round count sane

    int32_t level = 0;  // 0-based index of the level the player is on, 0..kMaxLevel

    template <class V>
    void Reflect(V& v) {
        v("level", level, engine::Range(0, kMaxLevel));
    }
    Vortell::Nrbf::ClassObject ToNrbf() const { return SaveFields::ToNrbf(*this); }
    static std::unique_ptr<LevelSaves> FromNrbf(const Vortell::Nrbf::ClassObject& graph) {
        return SaveFields::FromNrbf<LevelSaves>(graph);
    }
};

}  // namespace Client
