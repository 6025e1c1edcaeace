// Animator controller asset: parameters, layers of states with clips, and the transitions
// between them. Shared, read-only at run time; each Animator keeps its own parameter values
// and playback state (AnimatorStateMachine).
//
// File format (JSON):
//   { "parameters": [ {"name": "isWalk", "type": "bool"}, {"name": "die", "type": "trigger"},
//                     {"name": "speed", "type": "float", "default": 1} ],
//     "avatar": "characters/Mannequin.avatar.json",          // or an inline avatar object
//     "layers": [ { "name": "Base", "weight": 1, "defaultState": "Idle",
//        "states": [ { "name": "Idle", "clip": "anim/mannequin/Idle.json", "speed": 1,
//                      "speedParameter": "speed",
//                      "transitions": [ { "to": "Walk", "duration": 0.2,
//                                         "conditions": [ {"parameter": "isWalk", "mode": "if"} ] } ] } ],
//        "anyStateTransitions": [ { "to": "Die", "conditions": [ {"parameter": "die"} ] } ] } ] }
//   A state's "clip" may also be an inline clip object (handy for tests and tiny props).
//
// Decisions:
// - Bone slots: the union of every bone path the controller's clips animate, in first-seen order.
//   Clips are bound to slots here, once; an animator only resolves slot paths to its transforms.
// - Condition modes: if / ifNot (bools and triggers), greater / less (floats, ints), equals /
//   notEqual (ints). A mode that does not fit the parameter's type is an error.
// - A transition naming a missing state or parameter, or one that could never wait (no
//   conditions and no exit time), is reported and dropped; the rest of the controller works.
// - Any-state transitions do not re-enter the state they lead to unless canTransitionToSelf.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Avatar.h"

namespace engine {

namespace anim_detail {
class JsonReader;
}

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    int nameHash = 0;  // AnimStringToHash(name)
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;  // index into AnimatorController::parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int destination = -1;                       // state index in the layer
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1;                // normalised source time; below 1 on a loop it applies every cycle
    float duration = 0.25f;            // cross-fade length
    bool hasFixedDuration = true;      // duration in seconds, else a fraction of the source state's length
    float offset = 0;                  // normalised start time in the destination, 0..1
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
    std::string name;
    int nameHash = 0;
    std::shared_ptr<const AnimationClip> clip;  // none: the state holds the rest pose
    float speed = 1;                            // playback rate; negative plays backwards
    int speedParameter = -1;                    // float parameter multiplying speed, or -1
    std::vector<AnimatorTransition> transitions;
    std::vector<int> curveSlots;  // per clip curve: its bone slot
    // Bone slots whose rotation / position the clip leaves at the rest pose; restSlotsBound once
    // these are filled in (with the controller's slot count known).
    std::vector<int> restRotationSlots, restPositionSlots;
    bool restSlotsBound = false;
    float Length() const { return clip ? clip->length : 1.0f; }
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;  // 0..1; the first layer always counts fully
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    std::vector<unsigned char> mask;  // per bone slot: bit 1 rotation, bit 2 position animated here
};

class AnimatorController {
public:
    std::string assetPath;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;   // never empty once loaded
    std::vector<std::string> bonePaths;  // bone slots, relative to the animator's object
    std::shared_ptr<const Avatar> avatar;

    // Resolvers load referenced assets by path; they return nullptr and fill `error` on failure.
    struct Resolvers {
        std::function<std::shared_ptr<const AnimationClip>(const std::string& path, std::string& error)> clip;
        std::function<std::shared_ptr<const Avatar>(const std::string& path, std::string& error)> avatar;
    };

    // Builds a controller; every problem is added to the reader's errors. nullptr only when the
    // file is not a controller at all (no usable layer).
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j,
                                                        anim_detail::JsonReader& reader,
                                                        const Resolvers& resolvers);

    int FindParameter(int nameHash) const;         // index or -1
    int FindState(int layer, int nameHash) const;  // index or -1
};

}  // namespace engine
