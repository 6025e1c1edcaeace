/*
 * Runs the layers of one controller in two separate passes. Update moves state times and fades
 * forward, gathers the events passed and then lets CheckTransitions pick a new target. Evaluate
 * only reads those times and turns them into a pose. The parameter values are one list shared by
 * every layer, so what one layer consumes the next one no longer sees. Init has to come first,
 * because it sizes the value, layer and pose buffers that the rest index into.
 */
#include "engine/anim/AnimatorStateMachine.h"

#include <cassert>

namespace engine {

// The old values and layers are cleared before the null test, so a null controller leaves zero
// layers: the state queries then return empty results, and Update and Evaluate do nothing.
void AnimatorStateMachine::Init(std::shared_ptr<const AnimatorController> controller, const Pose& rest) {
    _controller = std::move(controller);
    _values.clear();
    _layers.clear();
    if (!_controller) return;
    assert(rest.size() == _controller->bonePaths.size() && "rest pose must have one entry per bone slot");
    _rest = rest;
    // The scratch poses start at full rig size so that SampleState can write them slot by slot
    // from the first evaluation on.
    _scratchNext = rest;
    _scratchLayer = rest;
    for (const auto& p : _controller->parameters) {
        // Value is a union without a tag. The parameter's type in the controller, at the same
        // index, tells which member is live, so the two lists must stay parallel.
        Value v{};
        switch (p.type) {
            case AnimatorParameterType::Float:
                v.f = p.defaultFloat;
                break;
            case AnimatorParameterType::Int:
                v.i = p.defaultInt;
                break;
            case AnimatorParameterType::Bool:
            case AnimatorParameterType::Trigger:
                v.b = p.defaultBool;
                break;
        }
        _values.push_back(v);
    }
    _layers.resize(_controller->layers.size());
    for (size_t i = 0; i < _layers.size(); ++i) {
        _layers[i].current = _controller->layers[i].defaultState;
        // Layer 0 is the base that the others blend over, so its configured weight is ignored
        // here; SetLayerWeight refuses to change it for the same reason.
        _layers[i].weight = i == 0 ? 1.0f : _controller->layers[i].weight;
        _layers[i].frozen = rest;
    }
}

// ---- parameters ------------------------------------------------------------------------------

int AnimatorStateMachine::Param(int id, AnimatorParameterType a, AnimatorParameterType b) const {
    if (!_controller) return -1;
    const int i = _controller->FindParameter(id);
    if (i < 0) return -1;
    const auto t = _controller->parameters[i].type;
    return t == a || t == b ? i : -1;
}

bool AnimatorStateMachine::SetBool(int id, bool value) {
    const int i = Param(id, AnimatorParameterType::Bool, AnimatorParameterType::Bool);
    if (i < 0) return false;
    _values[i].b = value;
    return true;
}
bool AnimatorStateMachine::SetTrigger(int id) {
    const int i = Param(id, AnimatorParameterType::Trigger, AnimatorParameterType::Trigger);
    if (i < 0) return false;
    _values[i].b = true;
    return true;
}
bool AnimatorStateMachine::ResetTrigger(int id) {
    const int i = Param(id, AnimatorParameterType::Trigger, AnimatorParameterType::Trigger);
    if (i < 0) return false;
    _values[i].b = false;
    return true;
}
bool AnimatorStateMachine::SetFloat(int id, float value) {
    const int i = Param(id, AnimatorParameterType::Float, AnimatorParameterType::Float);
    // A NaN or infinity is refused because the value may scale a state's speed, and once added to
    // a state's time it would stay there.
    if (i < 0 || !std::isfinite(value)) return false;
    _values[i].f = value;
    return true;
}
bool AnimatorStateMachine::SetInteger(int id, int value) {
    const int i = Param(id, AnimatorParameterType::Int, AnimatorParameterType::Int);
    if (i < 0) return false;
    _values[i].i = value;
    return true;
}
bool AnimatorStateMachine::GetBool(int id, bool& out) const {
    const int i = Param(id, AnimatorParameterType::Bool, AnimatorParameterType::Trigger);
    if (i < 0) return false;
    out = _values[i].b;
    return true;
}
bool AnimatorStateMachine::GetFloat(int id, float& out) const {
    const int i = Param(id, AnimatorParameterType::Float, AnimatorParameterType::Float);
    if (i < 0) return false;
    out = _values[i].f;
    return true;
}
bool AnimatorStateMachine::GetInteger(int id, int& out) const {
    const int i = Param(id, AnimatorParameterType::Int, AnimatorParameterType::Int);
    if (i < 0) return false;
    out = _values[i].i;
    return true;
}

// ---- states ----------------------------------------------------------------------------------

bool AnimatorStateMachine::Play(int stateHash, int layer, float normalizedTime) {
    const int s = _controller ? _controller->FindState(layer, stateHash) : -1;
    if (s < 0) return false;
    Layer& L = _layers[layer];
    L.current = s;
    // Normalised time becomes seconds: 0.5 in a 2 s state gives 1.0. Unlike the offset of a
    // cross-fade it is not clamped, so 2.25 starts in a later pass.
    L.time = double(std::isfinite(normalizedTime) ? normalizedTime : 0.0f) *
             _controller->layers[layer].states[s].Length();
    L.entered = true;
    // Dropping the fade target together with the frozen source makes the jump complete; otherwise
    // the layer would go on blending from or towards the old states.
    L.next = -1;
    L.frozenSource = false;
    return true;
}

bool AnimatorStateMachine::CrossFadeInFixedTime(int stateHash, float seconds, int layer,
                                                float normalizedOffset) {
    const int s = _controller ? _controller->FindState(layer, stateHash) : -1;
    if (s < 0) return false;
    StartTransition(layer, s, std::isfinite(seconds) ? seconds : 0.0f, math::Clamp01(normalizedOffset));
    return true;
}

// After an interrupted fade, current is the state that had been fading in. With A to B interrupted
// by C, this reports B, at the time where it stopped, and GetNextStateInfo reports C.
AnimatorStateInfo AnimatorStateMachine::GetCurrentStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer < 0 || layer >= layerCount()) return info;
    const Layer& L = _layers[layer];
    const auto& st = _controller->layers[layer].states[L.current];
    info.nameHash = st.nameHash;
    info.length = st.Length();
    info.normalizedTime = static_cast<float>(L.time / info.length);
    info.speed = StateSpeed(st);
    info.loop = st.clip && st.clip->loop;
    return info;
}

AnimatorStateInfo AnimatorStateMachine::GetNextStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer < 0 || layer >= layerCount() || _layers[layer].next < 0) return info;
    const Layer& L = _layers[layer];
    const auto& st = _controller->layers[layer].states[L.next];
    info.nameHash = st.nameHash;
    info.length = st.Length();
    info.normalizedTime = static_cast<float>(L.nextTime / info.length);
    info.speed = StateSpeed(st);
    info.loop = st.clip && st.clip->loop;
    return info;
}

bool AnimatorStateMachine::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && _layers[layer].next >= 0;
}

float AnimatorStateMachine::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? _layers[layer].weight : 0.0f;
}

void AnimatorStateMachine::SetLayerWeight(int layer, float weight) {
    if (layer > 0 && layer < layerCount()) _layers[layer].weight = math::Clamp01(weight);
}

// ---- stepping --------------------------------------------------------------------------------

float AnimatorStateMachine::StateSpeed(const AnimatorState& s) const {
    float speed = s.speed;
    if (s.speedParameter >= 0) speed *= _values[s.speedParameter].f;
    return speed;
}

// The time and entered flag come in by reference so that the same code serves both the current
// state and the one fading in. Time is never wrapped at the loop end, because exit times and event
// passing count whole passes.
void AnimatorStateMachine::Advance(int layer, int state, double& time, bool& entered, float dt,
                                   std::vector<FiredEvent>& events) {
    const auto& st = _controller->layers[layer].states[state];
    const double from = time;
    time += double(dt) * StateSpeed(st);
    if (st.clip)
        st.clip->ForEachEventPassed(from, time, entered, [&](const AnimationEvent& e) {
            // Stores the address of the clip's own event, not a copy, so the entry is valid only
            // as long as the clip is.
            events.push_back({&e, layer, state});
        });
    // A zero step (paused animator) keeps the start-time event pending.
    if (time != from) entered = false;
}

// All conditions must hold, so a transition without conditions passes and depends on its exit time
// alone.
bool AnimatorStateMachine::ConditionsHold(const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        const Value v = _values[c.parameter];
        const auto type = _controller->parameters[c.parameter].type;
        const float num = type == AnimatorParameterType::Int ? float(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = v.b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                ok = num > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = num < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // The threshold is a float, so it is rounded to the nearest integer for an exact
                // comparison: 2.6 matches the value 3. Greater and Less use it unrounded.
                ok = v.i == static_cast<int>(std::lround(c.threshold));
                break;
            case AnimatorConditionMode::NotEqual:
                ok = v.i != static_cast<int>(std::lround(c.threshold));
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool AnimatorStateMachine::ExitTimeReached(const AnimatorTransition& t, const AnimatorState& s,
                                           double time) const {
    if (!t.hasExitTime) return true;
    const double n = time / s.Length();
    // An exit time below 1 in a looping clip is tested against the fraction of the current pass,
    // so it can be met again in each pass. With 0.75, n = 2.8 gives 0.8 and passes, while n = 2.25
    // does not. From 1 up, or without a loop, the total counts: 1.5 needs one and a half passes.
    if (t.exitTime < 1.0f && s.clip && s.clip->loop) return n - std::floor(n) >= t.exitTime;
    return n >= t.exitTime;
}

// Clears only triggers tested with If. As layers are checked in order, a trigger used up by layer
// 0 is already off when layer 1 is checked in the same step.
void AnimatorStateMachine::ConsumeTriggers(const AnimatorTransition& t) {
    for (const auto& c : t.conditions)
        if (_controller->parameters[c.parameter].type == AnimatorParameterType::Trigger &&
            c.mode == AnimatorConditionMode::If)
            _values[c.parameter].b = false;
}

void AnimatorStateMachine::CheckTransitions(int layer) {
    Layer& L = _layers[layer];
    const auto& cl = _controller->layers[layer];
    // The state whose time an exit time refers to: the one fading in, if any.
    const int active = L.next >= 0 ? L.next : L.current;
    const double activeTime = L.next >= 0 ? L.nextTime : L.time;
    for (const auto& t : cl.anyStateTransitions) {
        // A target that is already fading in is skipped even if it allows transitions to itself;
        // otherwise a condition that stays true would restart the fade in each step.
        if (t.destination == L.next) continue;
        if (t.destination == active && !t.canTransitionToSelf) continue;
        if (!ExitTimeReached(t, cl.states[active], activeTime) || !ConditionsHold(t)) continue;
        ConsumeTriggers(t);
        // A duration that is not fixed is a fraction of the active state's length: 0.25 of a 2 s
        // state fades for 0.5 s.
        const float seconds = t.hasFixedDuration ? t.duration : t.duration * cl.states[active].Length();
        StartTransition(layer, t.destination, seconds, t.offset);
        return;
    }
    if (L.next >= 0) return;
    for (const auto& t : cl.states[L.current].transitions) {
        if (!ExitTimeReached(t, cl.states[L.current], L.time) || !ConditionsHold(t)) continue;
        ConsumeTriggers(t);
        const float seconds = t.hasFixedDuration ? t.duration : t.duration * cl.states[L.current].Length();
        StartTransition(layer, t.destination, seconds, t.offset);
        return;
    }
}

// Shared by CheckTransitions and CrossFadeInFixedTime. The offset is a fraction of the
// destination's length, so 0.25 of a 2 s state starts at 0.5 s.
void AnimatorStateMachine::StartTransition(int layer, int dest, float seconds, float normalizedOffset) {
    Layer& L = _layers[layer];
    const double start = double(normalizedOffset) * _controller->layers[layer].states[dest].Length();
    if (seconds <= 0) {
        L.current = dest;
        L.time = start;
        L.entered = true;
        L.next = -1;
        L.frozenSource = false;
        return;
    }
    if (L.next >= 0) {
        // Interrupting a fade: hold the pose reached so far and fade out of that.
        EvaluateLayer(layer, _scratchLayer);
        std::swap(L.frozen, _scratchLayer);
        L.frozenSource = true;
        L.current = L.next;
        L.time = L.nextTime;
    }
    L.next = dest;
    L.nextTime = start;
    // The new state is first advanced in the following Update, where this flag lets an event at
    // its exact start time fire.
    L.nextEntered = true;
    L.fadeElapsed = 0;
    L.fadeDuration = seconds;
}

void AnimatorStateMachine::Update(float dt, std::vector<FiredEvent>& events) {
    if (!_controller) return;
    if (!std::isfinite(dt)) dt = 0;
    for (int li = 0; li < layerCount(); ++li) {
        Layer& L = _layers[li];
        // A frozen source no longer plays, so its state neither moves on nor fires events.
        if (!L.frozenSource) Advance(li, L.current, L.time, L.entered, dt, events);
        if (L.next >= 0) {
            Advance(li, L.next, L.nextTime, L.nextEntered, dt, events);
            // The fade counts elapsed time whatever the direction, so a negative dt still brings
            // it to its end.
            L.fadeElapsed += std::abs(dt);
            if (L.fadeElapsed >= L.fadeDuration) {
                L.current = L.next;
                L.time = L.nextTime;
                // Carries the flag over instead of setting it, so a start event already fired
                // during the fade does not fire again.
                L.entered = L.nextEntered;
                L.next = -1;
                L.frozenSource = false;
            }
        }
        CheckTransitions(li);
    }
}

void AnimatorStateMachine::SampleState(int layer, int state, double time, Pose& out) const {
    const auto& st = _controller->layers[layer].states[state];
    // The short path writes single slots and therefore needs buffers of full size and a bound list
    // of slots the clip leaves alone. Otherwise the whole rest pose is copied first and the curves
    // overwrite their part.
    if (st.clip && st.restSlotsBound && out.rotations.size() == _rest.rotations.size() &&
        out.positions.size() == _rest.positions.size()) {
        // Every slot is written below: the clip's curves fill theirs, the rest pose the others.
        for (const int slot : st.restRotationSlots) out.rotations[slot] = _rest.rotations[slot];
        for (const int slot : st.restPositionSlots) out.positions[slot] = _rest.positions[slot];
    } else {
        out.rotations = _rest.rotations;
        out.positions = _rest.positions;
    }
    if (!st.clip) return;
    const AnimationClip& clip = *st.clip;
    const float t = clip.LocalTime(time);
    for (size_t k = 0; k < clip.curves.size(); ++k) {
        const BoneCurve& c = clip.curves[k];
        // curveSlots runs parallel to the clip's curves. A curve may hold only rotation or only
        // position; the other channel keeps its rest value.
        const int slot = st.curveSlots[k];
        if (!c.rotation.empty()) out.rotations[slot] = clip.SampleRotation(c, t);
        if (!c.position.empty()) out.positions[slot] = clip.SamplePosition(c, t);
    }
}

// Uses _scratchNext as working space, so out must be a different pose.
void AnimatorStateMachine::EvaluateLayer(int layer, Pose& out) {
    Layer& L = _layers[layer];
    if (L.frozenSource) {
        out.rotations = L.frozen.rotations;
        out.positions = L.frozen.positions;
    } else {
        SampleState(layer, L.current, L.time, out);
    }
    if (L.next >= 0) {
        SampleState(layer, L.next, L.nextTime, _scratchNext);
        // The weight of the incoming state: 0.1 s into a 0.4 s fade gives 0.25.
        const float w = L.fadeDuration > 0 ? math::Clamp01(L.fadeElapsed / L.fadeDuration) : 1.0f;
        anim::BlendPose(out, _scratchNext, w);
    }
}

void AnimatorStateMachine::Prefetch() const {
#if defined(__GNUC__) || defined(__clang__)
    for (const void* p :
         {static_cast<const void*>(_values.data()), static_cast<const void*>(_layers.data()),
          static_cast<const void*>(_rest.rotations.data()), static_cast<const void*>(_rest.positions.data())})
        if (p != nullptr) __builtin_prefetch(p);
#endif
}

void AnimatorStateMachine::Evaluate(Pose& out) {
    if (!_controller) return;
    if (out.size() != _rest.size()) out = _rest;
    EvaluateLayer(0, out);
    for (int li = 1; li < layerCount(); ++li) {
        const float w = _layers[li].weight;
        // Skips only the sampling: Update still advances a layer of zero weight, so its events
        // fire and its transitions go on.
        if (w <= 0) continue;
        EvaluateLayer(li, _scratchLayer);
        // Layers are blended in index order over the result so far, so a later layer covers
        // earlier ones on the slots its mask selects.
        anim::BlendPose(out, _scratchLayer, w, &_controller->layers[li].mask);
    }
}

}  // namespace engine
