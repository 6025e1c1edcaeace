/*
 * Turns parsed avatar JSON into a shared Avatar by looking up each humanBones key in the bone name
 * table and storing its path at that bone's index. Only a root that is not an object gives null;
 * other problems are recorded in the reader and loading goes on.
 */
#include "engine/anim/Avatar.h"

#include <nlohmann/json.hpp>

#include "engine/anim/detail/JsonReader.h"

namespace engine {

std::shared_ptr<Avatar> Avatar::FromJson(const nlohmann::json& j, anim_detail::JsonReader& r) {
    if (!j.is_object()) {
        r.Error("", "expected an avatar object");
        return nullptr;
    }
    auto avatar = std::make_shared<Avatar>();
    avatar->assetPath = r.asset();
    const auto* bones = r.Object(j, "", "humanBones", true);
    // Without a usable map every path stays empty, so the caller gets an avatar that is not human.
    if (!bones) return avatar;
    for (auto it = bones->begin(); it != bones->end(); ++it) {
        const std::string p = anim_detail::JsonReader::Join("/humanBones", it.key());
        const auto bone = HumanBoneFromName(it.key());
        if (!bone) {
            r.Error(p, "unknown human bone '" + it.key() + "'");
            continue;
        }
        if (!it->is_string()) {
            r.Error(p, "expected a bone path string");
            continue;
        }
        avatar->bonePaths[static_cast<int>(*bone)] = it->get<std::string>();
    }
    return avatar;
}

}  // namespace engine
