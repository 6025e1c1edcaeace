// Small builders shared by the animation tests: clips and controllers from inline JSON.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/detail/JsonReader.h"

namespace gstest {

inline std::shared_ptr<engine::AnimationClip> MakeClip(const nlohmann::json& j,
                                                       const std::string& name = "test.clip") {
    engine::anim_detail::JsonReader r(name);
    auto clip = engine::AnimationClip::FromJson(j, r);
    EXPECT_TRUE(r.ok()) << (r.errors().empty() ? "" : r.errors().front());
    return clip;
}

// A one-bone clip rotating "Bone" about X from `from` to `to` degrees over `length` seconds.
inline nlohmann::json Swing(float length, float from, float to, bool loop, const char* interp = "linear") {
    return {{"length", length},
            {"loop", loop},
            {"interpolation", interp},
            {"curves",
             {{{"path", "Bone"},
               {"rotation",
                {{{"time", 0}, {"euler", {from, 0, 0}}}, {{"time", length}, {"euler", {to, 0, 0}}}}}}}}};
}

struct ControllerBuild {
    std::shared_ptr<engine::AnimatorController> controller;
    std::vector<std::string> errors;
};

// Clips are named in the controller by key of `clips`.
inline ControllerBuild MakeController(const nlohmann::json& j,
                                      const std::map<std::string, nlohmann::json>& clips = {},
                                      const std::string& name = "test.controller") {
    engine::anim_detail::JsonReader r(name);
    engine::AnimatorController::Resolvers res;
    res.clip = [&clips](const std::string& path,
                        std::string& err) -> std::shared_ptr<const engine::AnimationClip> {
        auto it = clips.find(path);
        if (it == clips.end()) {
            err = "no such file";
            return nullptr;
        }
        engine::anim_detail::JsonReader cr(path);
        return engine::AnimationClip::FromJson(it->second, cr);
    };
    ControllerBuild b;
    b.controller = engine::AnimatorController::FromJson(j, r, res);
    b.errors = r.errors();
    return b;
}

// Angle in degrees of a rotation about X (for the single-axis test clips).
inline float PitchDegrees(const engine::Quaternion& q) {
    return 2.0f * std::atan2(q.x, q.w) * engine::math::kRad2Deg;
}

}  // namespace gstest
