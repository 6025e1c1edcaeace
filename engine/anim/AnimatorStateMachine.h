// Playback of one AnimatorController for one animator, independent of scene objects: parameter
// values, per layer the current state, its time and a running cross-fade, and the pose they
// give. The Animator component owns one and writes the pose to its bone transforms.
//
// Decisions:
// - One step: advance the playing states (collecting the events passed), finish a cross-fade
//   whose time is up, then take at most one transition per layer. Transitions are checked after
//   advancing so an exit time is seen in the step that reaches it.
// - Any-state transitions are checked first, also during a cross-fade, where they interrupt it;
//   a state's own transitions wait until its cross-fade in has finished. An interrupted fade
//   freezes the blended pose it had reached and fades from that, so nothing jumps.
// - A trigger stays set until a transition that tests it fires (then it is cleared, once), or
//   until ResetTrigger.
// - Events are collected, not called, so a receiver may change parameters or play states without
//   re-entering the step that fired it; the Animator dispatches them after the step.
// - An event fires in the first step after entering a state if it sits exactly at the start time.
// - Cross-fade weight is linear in time; the clips' own curves carry the easing.
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/anim/Pose.h"

namespace engine {

class AnimatorStateMachine {
public:
    struct FiredEvent {
        const AnimationEvent* event;  // owned by the clip, which the controller keeps alive
        int layer;
        int state;
    };

    // Starts every layer in its default state at time 0 with parameters at their defaults.
    // `rest` is the pose of bones that a playing clip does not animate (one entry per bone slot).
    void Init(std::shared_ptr<const AnimatorController> controller, const Pose& rest);
    const AnimatorController* controller() const { return _controller.get(); }
    const std::shared_ptr<const AnimatorController>& controllerPtr() const { return _controller; }

    // ---- parameters ------------------------------------------------------------------------
    // Setters return false when the controller has no parameter `id` of a fitting type.
    bool SetBool(int id, bool value);
    bool SetTrigger(int id);
    bool ResetTrigger(int id);
    bool SetFloat(int id, float value);
    bool SetInteger(int id, int value);
    bool GetBool(int id, bool& out) const;  // bools and triggers
    bool GetFloat(int id, float& out) const;
    bool GetInteger(int id, int& out) const;

    // ---- states ----------------------------------------------------------------------------
    // Jumps to a state at a normalised time (default: its start). False when missing.
    bool Play(int stateHash, int layer = 0, float normalizedTime = 0);
    // Cross-fades into a state over `seconds` (0 is a jump), starting at `normalizedOffset`.
    bool CrossFadeInFixedTime(int stateHash, float seconds, int layer = 0, float normalizedOffset = 0);

    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    AnimatorStateInfo GetNextStateInfo(int layer = 0) const;  // empty when not in a transition
    bool IsInTransition(int layer = 0) const;
    int layerCount() const { return static_cast<int>(_layers.size()); }
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // ---- stepping --------------------------------------------------------------------------
    // Advances by dt seconds (already scaled by the animator's speed); appends fired events.
    void Update(float dt, std::vector<FiredEvent>& events);
    // The pose for the current states and fades.
    void Evaluate(Pose& out);
    // Asks the memory system for the lists a step and an evaluation read. Changes nothing.
    void Prefetch() const;

private:
    union Value {
        float f;
        int i;
        bool b;
    };
    struct Layer {
        int current = 0;
        double time = 0;  // seconds into the current state, unwrapped
        bool entered = true;
        int next = -1;
        double nextTime = 0;
        bool nextEntered = true;
        float fadeElapsed = 0, fadeDuration = 0;  // seconds
        bool frozenSource = false;                // fading from `frozen` instead of `current`
        Pose frozen;
        float weight = 1;
    };

    int Param(int id, AnimatorParameterType a, AnimatorParameterType b) const;
    float StateSpeed(const AnimatorState& s) const;
    void Advance(int layer, int state, double& time, bool& entered, float dt,
                 std::vector<FiredEvent>& events);
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool ExitTimeReached(const AnimatorTransition& t, const AnimatorState& s, double time) const;
    void ConsumeTriggers(const AnimatorTransition& t);
    void CheckTransitions(int layer);
    void StartTransition(int layer, int dest, float seconds, float normalizedOffset);
    void SampleState(int layer, int state, double time, Pose& out) const;
    void EvaluateLayer(int layer, Pose& out);

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<Value> _values;  // per controller parameter
    std::vector<Layer> _layers;
    Pose _rest;
    Pose _scratchNext, _scratchLayer;
};

}  // namespace engine
