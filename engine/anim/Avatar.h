// A humanoid bone map: which bone path (relative to the animator's object) plays which human
// bone. File format: { "humanBones": { "Hips": "Hips", "Head": "Hips/Spine/Chest/Neck/Head" } }.
// An avatar is "human" when it maps the hips; game code uses that to tell a figure from a
// prop (arrows stick to the hips of a human figure).
#pragma once

#include <array>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/anim/HumanBodyBones.h"

namespace engine {

namespace anim_detail {
class JsonReader;
}

class Avatar {
public:
    std::string assetPath;
    std::array<std::string, kHumanBoneCount> bonePaths;  // empty: not mapped

    bool IsHuman() const { return !bonePaths[0].empty(); }
    const std::string& BonePath(HumanBodyBones b) const { return bonePaths[static_cast<int>(b)]; }

    // Unknown bone names and non-string paths are reported and skipped.
    static std::shared_ptr<Avatar> FromJson(const nlohmann::json& j, anim_detail::JsonReader& reader);
};

}  // namespace engine
