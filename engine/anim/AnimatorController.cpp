/*
 * Turns controller JSON into the in-memory controller that animators share, and looks up
 * parameters and states by name hash. Loading runs in a fixed order: parameters first, since
 * states and conditions store indices into them, then the avatar, then each layer with its states
 * before its transitions. Once the layers are read, a last stage gives every animated bone path a
 * slot and works out what each layer and clip touches. Problems are recorded in the reader as they
 * are met, and in most cases only the faulty entry is dropped, so one run can report many errors.
 */
#include "engine/anim/AnimatorController.h"

#include <nlohmann/json.hpp>

#include "engine/anim/AnimHash.h"
#include "engine/anim/detail/JsonReader.h"

namespace engine {

using anim_detail::JsonReader;

namespace {

// Gives the same spelling the parameter parser below accepts, so an error message shows the word
// as it is written in the file.
const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    // Reached only by a value outside the enum, because every enumerator returns above.
    return "?";
}

// Decides from the parameter's type alone; the threshold plays no part. Bools and triggers share
// the if modes, and exact comparison is kept to ints, so "equals" on a float parameter is refused
// while "greater" is accepted.
bool ModeFits(AnimatorConditionMode m, AnimatorParameterType t) {
    switch (m) {
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::IfNot:
            return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
            return t == AnimatorParameterType::Float || t == AnimatorParameterType::Int;
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual:
            return t == AnimatorParameterType::Int;
    }
    return false;
}

// Reads one transition; false drops it (the error is already recorded).
bool ReadTransition(JsonReader& r, const nlohmann::json& t, const std::string& p, const AnimatorController& c,
                    const AnimatorLayer& layer, const std::string& fromName, AnimatorTransition& out) {
    if (!t.is_object()) {
        r.Error(p, "expected a transition object");
        return false;
    }
    std::string to;
    if (!r.String(t, p, "to", to, true)) return false;
    // Stays -1 until a state name matches, so the check after the loop can tell a missing state
    // from state 0. The search covers only this layer; a state of the same name in another layer
    // does not count.
    out.destination = -1;
    for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == to) {
            out.destination = static_cast<int>(i);
            break;
        }
    if (out.destination < 0) {
        r.Error(JsonReader::Join(p, "to"), "transition from '" + fromName + "' names missing state '" + to +
                                               "' in layer '" + layer.name + "'");
        return false;
    }
    // The fields are combined with &=, which does not short-circuit, so each reader call runs and
    // several bad fields in one transition are all reported before it is dropped.
    bool ok = r.Bool(t, p, "hasExitTime", out.hasExitTime);
    ok &= r.Float(t, p, "exitTime", out.exitTime);
    ok &= r.Float(t, p, "duration", out.duration);
    ok &= r.Bool(t, p, "hasFixedDuration", out.hasFixedDuration);
    ok &= r.Float(t, p, "offset", out.offset);
    ok &= r.Bool(t, p, "canTransitionToSelf", out.canTransitionToSelf);
    if (!ok) return false;
    if (out.duration < 0) {
        r.Error(JsonReader::Join(p, "duration"), "expected a duration of 0 or more");
        return false;
    }
    if (out.exitTime < 0) {
        r.Error(JsonReader::Join(p, "exitTime"), "expected an exit time of 0 or more");
        return false;
    }
    // An offset outside 0..1 is pulled to the nearest end instead of being rejected: 1.25 becomes
    // 1. Negative durations and exit times, in contrast, drop the transition above.
    out.offset = math::Clamp01(out.offset);
    if (const auto* conds = r.Array(t, p, "conditions")) {
        for (size_t i = 0; i < conds->size(); ++i) {
            const auto& cj = (*conds)[i];
            const std::string cp = JsonReader::Join(JsonReader::Join(p, "conditions"), i);
            // A bad condition drops the whole transition, not just itself. Conditions must all
            // hold, so leaving one out would let the transition fire in cases the file meant to
            // exclude.
            if (!cj.is_object()) {
                r.Error(cp, "expected a condition object {parameter, mode, threshold}");
                return false;
            }
            // The mode starts as "if", so a condition that gives only a parameter, such as a
            // trigger, tests that it is set.
            std::string param, mode = "if";
            AnimatorCondition cond;
            if (!r.String(cj, cp, "parameter", param, true) || !r.String(cj, cp, "mode", mode) ||
                !r.Float(cj, cp, "threshold", cond.threshold))
                return false;
            // Stores the index, not the name. This relies on the parameter list being complete
            // before any layer is read and not being reordered afterwards.
            cond.parameter = c.FindParameter(AnimStringToHash(param));
            if (cond.parameter < 0) {
                r.Error(JsonReader::Join(cp, "parameter"), "names missing parameter '" + param + "'");
                return false;
            }
            if (mode == "if")
                cond.mode = AnimatorConditionMode::If;
            else if (mode == "ifNot")
                cond.mode = AnimatorConditionMode::IfNot;
            else if (mode == "greater")
                cond.mode = AnimatorConditionMode::Greater;
            else if (mode == "less")
                cond.mode = AnimatorConditionMode::Less;
            else if (mode == "equals")
                cond.mode = AnimatorConditionMode::Equals;
            else if (mode == "notEqual")
                cond.mode = AnimatorConditionMode::NotEqual;
            else {
                r.Error(JsonReader::Join(cp, "mode"),
                        "expected one of if, ifNot, greater, less, equals, notEqual (got '" + mode + "')");
                return false;
            }
            const auto type = c.parameters[cond.parameter].type;
            // Checked only after the index is known to be valid, because the type is read through
            // it.
            if (!ModeFits(cond.mode, type)) {
                r.Error(JsonReader::Join(cp, "mode"),
                        "mode '" + mode + "' does not fit " + TypeName(type) + " parameter '" + param + "'");
                return false;
            }
            out.conditions.push_back(cond);
        }
    }
    // A missing list and an empty one are treated alike. A transition with only "to" is dropped
    // here, while the same one with hasExitTime true is kept and uses the default exit time of 1.
    if (out.conditions.empty() && !out.hasExitTime) {
        r.Error(p, "transition from '" + fromName + "' to '" + to +
                       "' has neither conditions nor an exit time, so it would fire every frame");
        return false;
    }
    return true;
}

// Returns the slot of a path, appending the path if it is new. Slots are never removed or
// reordered, so numbers already handed out stay valid: the paths "Hips", "Hips/Spine", "Hips" give
// 0, 1, 0.
int SlotOf(AnimatorController& c, const std::string& path) {
    for (size_t i = 0; i < c.bonePaths.size(); ++i)
        if (c.bonePaths[i] == path) return static_cast<int>(i);
    c.bonePaths.push_back(path);
    return static_cast<int>(c.bonePaths.size() - 1);
}

}  // namespace

// Linear scan over the parameters. Loading rejects a second parameter with the same hash, so in a
// loaded controller at most one can match.
int AnimatorController::FindParameter(int nameHash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].nameHash == nameHash) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(int layer, int nameHash) const {
    // An out-of-range layer, negative ones included, gives the same -1 as an unknown state, so
    // callers need no layer check of their own before asking.
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[layer].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == nameHash) return static_cast<int>(i);
    return -1;
}

// Returns nullptr in three cases: the root is not an object, the layers array cannot be read, or
// no layer ends up with a usable state. Any other problem still yields a controller, so a caller
// has to look at the reader's errors as well as the pointer.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j, JsonReader& r,
                                                                 const Resolvers& resolvers) {
    if (!j.is_object()) {
        r.Error("", "expected a controller object");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    c->assetPath = r.asset();

    if (const auto* params = r.Array(j, "", "parameters")) {
        for (size_t i = 0; i < params->size(); ++i) {
            const auto& pj = (*params)[i];
            const std::string pp = JsonReader::Join("/parameters", i);
            if (!pj.is_object()) {
                r.Error(pp, "expected a parameter object {name, type, default}");
                continue;
            }
            AnimatorParameter p;
            std::string type;
            if (!r.String(pj, pp, "name", p.name, true) || !r.String(pj, pp, "type", type, true)) continue;
            p.nameHash = AnimStringToHash(p.name);
            // Duplicates are judged by hash because lookups use nothing else. Two different names
            // that happen to share a hash are therefore rejected as well; the first one stays.
            if (c->FindParameter(p.nameHash) >= 0) {
                r.Error(JsonReader::Join(pp, "name"), "duplicate parameter '" + p.name + "'");
                continue;
            }
            if (type == "float")
                p.type = AnimatorParameterType::Float;
            else if (type == "int")
                p.type = AnimatorParameterType::Int;
            else if (type == "bool")
                p.type = AnimatorParameterType::Bool;
            else if (type == "trigger")
                p.type = AnimatorParameterType::Trigger;
            else {
                r.Error(JsonReader::Join(pp, "type"),
                        "expected float, int, bool or trigger (got '" + type + "')");
                continue;
            }
            if (pj.contains("default")) {
                const auto& d = pj["default"];
                // A float accepts any JSON number, so 1 is fine, but an int refuses 1.0 because
                // the parser holds it as a floating-point value. Bools and triggers both take true
                // or false.
                const bool fits = (p.type == AnimatorParameterType::Float && d.is_number()) ||
                                  (p.type == AnimatorParameterType::Int && d.is_number_integer()) ||
                                  (p.type != AnimatorParameterType::Float &&
                                   p.type != AnimatorParameterType::Int && d.is_boolean());
                // A default of the wrong type is reported but the parameter is still added with
                // its built-in default, so conditions that name it keep resolving.
                if (!fits) {
                    r.Error(JsonReader::Join(pp, "default"),
                            std::string("expected a ") + TypeName(p.type) + " value");
                } else if (p.type == AnimatorParameterType::Float) {
                    p.defaultFloat = d.get<float>();
                } else if (p.type == AnimatorParameterType::Int) {
                    p.defaultInt = d.get<int>();
                } else {
                    p.defaultBool = d.get<bool>();
                }
            }
            c->parameters.push_back(std::move(p));
        }
    }

    if (j.contains("avatar")) {
        const auto& a = j["avatar"];
        if (a.is_string()) {
            std::string err;
            // Calling an empty std::function throws, so a caller that supplies no resolver gets an
            // ordinary load error here instead. The clip resolver is guarded the same way.
            if (resolvers.avatar)
                c->avatar = resolvers.avatar(a.get<std::string>(), err);
            else
                err = "no avatar loader";
            if (!c->avatar)
                r.Error("/avatar", "avatar '" + a.get<std::string>() + "' could not be loaded: " + err);
        } else if (a.is_object()) {
            // An inline avatar is parsed with its own reader, whose asset name marks the place
            // inside this file. Its errors must be copied across, since the caller sees only the
            // outer reader. Inline clips follow the same pattern.
            JsonReader sub(r.asset() + "#/avatar");
            c->avatar = Avatar::FromJson(a, sub);
            for (const auto& e : sub.errors()) r.Error("/avatar", e);
        } else {
            r.Error("/avatar", "expected an avatar path or an avatar object");
        }
    }

    const auto* layers = r.Array(j, "", "layers", true);
    if (!layers) return nullptr;
    // Two passes per layer: states first, so transitions may name states declared later.
    for (size_t li = 0; li < layers->size(); ++li) {
        const auto& lj = (*layers)[li];
        const std::string lp = JsonReader::Join("/layers", li);
        if (!lj.is_object()) {
            r.Error(lp, "expected a layer object");
            continue;
        }
        AnimatorLayer layer;
        // The fallback name uses the position in the file, while the layer's index counts only the
        // layers kept. If entry 0 is dropped, an unnamed entry 1 is called "Layer 1" but ends up
        // at index 0.
        layer.name = "Layer " + std::to_string(li);
        r.String(lj, lp, "name", layer.name);
        r.Float(lj, lp, "weight", layer.weight);
        // Weights are brought into 0..1, so 1.5 counts as 1.
        layer.weight = math::Clamp01(layer.weight);
        const auto* states = r.Array(lj, lp, "states", true);
        if (!states) continue;
        // Runs parallel to layer.states: entry i is the JSON of usable state i. Skipped states
        // would make the file's own indices drift, so the transition pass reads through this list.
        // The pointers refer into the input document, which is not changed during loading.
        std::vector<const nlohmann::json*> stateJson;
        for (size_t si = 0; si < states->size(); ++si) {
            const auto& sj = (*states)[si];
            const std::string sp = JsonReader::Join(JsonReader::Join(lp, "states"), si);
            if (!sj.is_object()) {
                r.Error(sp, "expected a state object");
                continue;
            }
            AnimatorState st;
            if (!r.String(sj, sp, "name", st.name, true)) continue;
            st.nameHash = AnimStringToHash(st.name);
            bool duplicate = false;
            for (const auto& other : layer.states) duplicate |= other.name == st.name;
            if (duplicate) {
                r.Error(JsonReader::Join(sp, "name"),
                        "duplicate state '" + st.name + "' in layer '" + layer.name + "'");
                continue;
            }
            r.Float(sj, sp, "speed", st.speed);
            std::string speedParam;
            if (r.String(sj, sp, "speedParameter", speedParam) && !speedParam.empty()) {
                st.speedParameter = c->FindParameter(AnimStringToHash(speedParam));
                // The -1 test has to come first, as it keeps the type check from indexing with -1.
                if (st.speedParameter < 0 ||
                    c->parameters[st.speedParameter].type != AnimatorParameterType::Float) {
                    r.Error(JsonReader::Join(sp, "speedParameter"),
                            "state '" + st.name + "' names missing float parameter '" + speedParam + "'");
                    // Back to "no parameter", also when one was found but is not a float; the
                    // state then loads with its own speed and no multiplier.
                    st.speedParameter = -1;
                }
            }
            if (sj.contains("clip")) {
                const auto& cj = sj["clip"];
                const std::string cp = JsonReader::Join(sp, "clip");
                if (cj.is_string()) {
                    std::string err;
                    if (resolvers.clip)
                        st.clip = resolvers.clip(cj.get<std::string>(), err);
                    else
                        err = "no clip loader";
                    // The state is kept even without its clip. It then holds the rest pose, and
                    // transitions leading to it still find their destination.
                    if (!st.clip)
                        r.Error(cp, "state '" + st.name + "': clip '" + cj.get<std::string>() +
                                        "' could not be loaded: " + err);
                } else if (cj.is_object()) {
                    JsonReader sub(r.asset() + "#" + cp);
                    st.clip = AnimationClip::FromJson(cj, sub);
                    for (const auto& e : sub.errors()) r.Error(cp, e);
                } else {
                    r.Error(cp, "expected a clip path or an inline clip object");
                }
            }
            // Both lists grow together and only after every skip above, which is what keeps them
            // aligned.
            layer.states.push_back(std::move(st));
            stateJson.push_back(&sj);
        }
        // Past this check states[0] exists, which the default-state fallback below depends on.
        if (layer.states.empty()) {
            r.Error(lp, "layer '" + layer.name + "' has no usable states");
            continue;
        }
        std::string def;
        if (r.String(lj, lp, "defaultState", def) && !def.empty()) {
            // Cleared to -1 to detect a name that matches nothing; the first usable state then
            // takes over. Without a defaultState entry the layer keeps index 0.
            layer.defaultState = -1;
            for (size_t i = 0; i < layer.states.size(); ++i)
                if (layer.states[i].name == def) layer.defaultState = static_cast<int>(i);
            if (layer.defaultState < 0) {
                r.Error(JsonReader::Join(lp, "defaultState"),
                        "names missing state '" + def + "'; using '" + layer.states[0].name + "'");
                layer.defaultState = 0;
            }
        }
        // No states are added from here on, so destination indices and the references handed to
        // ReadTransition stay valid while transitions are appended.
        for (size_t si = 0; si < layer.states.size(); ++si) {
            const auto& sj = *stateJson[si];
            // Error pointers use the state's position among the usable states; close enough to
            // find it, and the message names the state anyway.
            const std::string sp = JsonReader::Join(JsonReader::Join(lp, "states"), si);
            if (const auto* ts = r.Array(sj, sp, "transitions")) {
                for (size_t ti = 0; ti < ts->size(); ++ti) {
                    AnimatorTransition t;
                    if (ReadTransition(r, (*ts)[ti],
                                       JsonReader::Join(JsonReader::Join(sp, "transitions"), ti), *c, layer,
                                       layer.states[si].name, t))
                        layer.states[si].transitions.push_back(std::move(t));
                }
            }
        }
        if (const auto* ts = r.Array(lj, lp, "anyStateTransitions")) {
            for (size_t ti = 0; ti < ts->size(); ++ti) {
                AnimatorTransition t;
                // "Any State" only fills the source name in error messages; these transitions
                // follow the same rules as those of a state.
                if (ReadTransition(r, (*ts)[ti],
                                   JsonReader::Join(JsonReader::Join(lp, "anyStateTransitions"), ti), *c,
                                   layer, "Any State", t))
                    layer.anyStateTransitions.push_back(std::move(t));
            }
        }
        c->layers.push_back(std::move(layer));
    }
    if (c->layers.empty()) {
        r.Error("/layers", "expected at least one layer with states");
        return nullptr;
    }

    // Bind clips to bone slots, then per-layer masks once the slot count is known.
    for (auto& layer : c->layers)
        for (auto& st : layer.states) {
            if (!st.clip) continue;
            st.curveSlots.reserve(st.clip->curves.size());
            // Each curve gets one entry, in clip order, so curveSlots[k] belongs to curves[k]. The
            // mask pass below depends on that pairing.
            for (const auto& curve : st.clip->curves) st.curveSlots.push_back(SlotOf(*c, curve.path));
        }
    for (auto& layer : c->layers) {
        // Needs the final slot count, hence a separate pass. If layer 0 uses two bones and layer 1
        // adds a third, layer 0's mask must have three entries too.
        layer.mask.assign(c->bonePaths.size(), 0);
        std::vector<unsigned char> animated;
        for (auto& st : layer.states) {
            // A state without a clip adds nothing to the mask, and its rest lists stay empty with
            // restSlotsBound false.
            if (!st.clip) continue;
            // The buffer is reused between states, so it is reset here; otherwise one clip's
            // channels would count for the next.
            animated.assign(c->bonePaths.size(), 0);
            for (size_t k = 0; k < st.clip->curves.size(); ++k) {
                const auto& curve = st.clip->curves[k];
                if (!curve.rotation.empty()) animated[st.curveSlots[k]] |= 1;
                if (!curve.position.empty()) animated[st.curveSlots[k]] |= 2;
            }
            // The mask gathers what any clip of the layer animates, while the rest lists are per
            // state and cover every slot of the controller. With three slots and a clip that
            // rotates 0 and 1 but moves only 0, animated is 3, 1, 0; the rotation rest list gets
            // slot 2 and the position rest list gets slots 1 and 2.
            for (size_t i = 0; i < animated.size(); ++i) {
                layer.mask[i] |= animated[i];
                if (!(animated[i] & 1)) st.restRotationSlots.push_back(int(i));
                if (!(animated[i] & 2)) st.restPositionSlots.push_back(int(i));
            }
            st.restSlotsBound = true;
        }
    }
    return c;
}

}  // namespace engine
