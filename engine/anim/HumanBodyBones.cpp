/*
 * Converts between bone values and their names in files through one table indexed by enumerator
 * value.
 */
#include "engine/anim/HumanBodyBones.h"

namespace engine {

namespace {
// Must keep the enum's order: Head has value 4, so "Head" must be entry 4.
constexpr std::string_view kNames[kHumanBoneCount] = {
    "Hips",          "Spine",         "Chest",        "Neck",          "Head",
    "LeftShoulder",  "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
    "RightLowerArm", "LeftHand",      "RightHand",    "LeftUpperLeg",  "RightUpperLeg",
    "LeftLowerLeg",  "RightLowerLeg", "LeftFoot",     "RightFoot"};
}

// LastBone and values outside the enum give "?".
std::string_view HumanBoneName(HumanBodyBones bone) {
    const int i = static_cast<int>(bone);
    return i >= 0 && i < kHumanBoneCount ? kNames[i] : std::string_view("?");
}

// The match is exact and case-sensitive, so "hips" gives nullopt.
std::optional<HumanBodyBones> HumanBoneFromName(std::string_view name) {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (kNames[i] == name) return static_cast<HumanBodyBones>(i);
    return std::nullopt;
}

}  // namespace engine
