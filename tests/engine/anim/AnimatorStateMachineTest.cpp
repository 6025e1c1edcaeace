/*
 * Drives the animator state machine without any scene objects: controllers built from JSON are
 * stepped by hand, then the current state, the evaluated pose and the fired events are compared
 * with numbers worked out in advance. The fixture shares one four-state controller whose clips
 * hold different pitches, so the angle read back shows how far a fade has got. A test sets
 * parameters first, Update then takes transitions and advances time, and Evaluate turns the result
 * into a pose. Tests that need other graphs, such as two layers or broken references, build their
 * own controller.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimHash.h"
#include "engine/anim/AnimatorStateMachine.h"
#include "tests/engine/anim/AnimTestUtil.h"

using namespace engine;
using gstest::PitchDegrees;

namespace {

// A constant pose: "Bone" held at `pitch` degrees.
nlohmann::json Hold(float pitch, bool loop, float length = 1) {
    // Start and end angle are equal, so the clip gives the same pitch at any time and a change in
    // the result can come only from blending or a change of state.
    return gstest::Swing(length, pitch, pitch, loop);
}

const int kIsWalk = AnimStringToHash("isWalk");
const int kIsAttack = AnimStringToHash("isAttack");
const int kDie = AnimStringToHash("die");
const int kReset = AnimStringToHash("reset");

// Each clip is 1 s long, so normalised time equals the seconds spent in a state. The pitches 0,
// 80, 40 and -60 differ, so one angle tells which state or blend is showing.
const std::map<std::string, nlohmann::json> kClips = {
    {"idle", Hold(0, true)},
    {"walk", Hold(80, true)},
    {"attack",
     [] {
         auto j = Hold(40, false);
         // The exit-time test steps Attack to 0.3 and then to 0.6, so 0.4 must fire in the second
         // step and not in the first.
         j["events"] = {{{"time", 0.4}, {"functionName", "OnAttack"}}};
         return j;
     }()},
    {"die", Hold(-60, false)},
};

// Attack leaves by exit time alone, so clearing isAttack does not cut it short, while leaving it
// set would send Idle straight back into Attack. Die is entered by an any-state transition, so the
// other states need not list it, and it leaves only on reset.
const nlohmann::json kController = nlohmann::json::parse(R"({
  "parameters": [ {"name": "isWalk", "type": "bool"}, {"name": "isAttack", "type": "bool"},
                  {"name": "die", "type": "trigger"}, {"name": "reset", "type": "trigger"} ],
  "layers": [ { "name": "Base", "defaultState": "Idle",
    "states": [
      { "name": "Idle", "clip": "idle", "transitions": [
          { "to": "Walk", "duration": 0.2, "conditions": [ {"parameter": "isWalk"} ] },
          { "to": "Attack", "duration": 0, "conditions": [ {"parameter": "isAttack"} ] } ] },
      { "name": "Walk", "clip": "walk", "transitions": [
          { "to": "Idle", "duration": 0.2, "conditions": [ {"parameter": "isWalk", "mode": "ifNot"} ] } ] },
      { "name": "Attack", "clip": "attack", "transitions": [
          { "to": "Idle", "duration": 0, "hasExitTime": true, "exitTime": 1 } ] },
      { "name": "Die", "clip": "die", "transitions": [
          { "to": "Idle", "duration": 0, "conditions": [ {"parameter": "reset"} ] } ] } ],
    "anyStateTransitions": [ { "to": "Die", "duration": 0.2, "conditions": [ {"parameter": "die"} ] } ] } ]
})");

class StateMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto built = gstest::MakeController(kController, kClips);
        // A fatal failure here returns before the controller is used, and gtest then skips the
        // test body. The streamed front() is evaluated only on failure, when the list has an
        // entry.
        ASSERT_TRUE(built.errors.empty()) << built.errors.front();
        controller = built.controller;
        Pose rest;
        // Poses are indexed by the controller's bone slots, so the rest pose needs one slot per
        // bone path before Init.
        rest.Resize(controller->bonePaths.size());
        sm.Init(controller, rest);
    }
    // Update adds to the list and does not empty it, so events pile up over successive steps until
    // a test clears them.
    void Step(float dt) { sm.Update(dt, events); }
    float Pitch() {
        // Evaluating does not advance time, so the pitch can be read between steps without
        // disturbing a fade. Slot 0 is "Bone", the one path these clips animate.
        sm.Evaluate(pose);
        return PitchDegrees(pose.rotations[0]);
    }
    bool In(const char* state) const { return sm.GetCurrentStateInfo().IsName(state); }
    int Fired(const char* name) const {
        int n = 0;
        // The comparison adds 0 or 1. As the list spans several steps, a count that stays at 1
        // also proves that no later step fired the event again.
        for (const auto& e : events) n += e.event->functionName == name;
        return n;
    }

    // Declared before sm, so it is destroyed after it.
    std::shared_ptr<AnimatorController> controller;
    AnimatorStateMachine sm;
    std::vector<AnimatorStateMachine::FiredEvent> events;
    Pose pose;
};

}  // namespace

TEST_F(StateMachineTest, BoolTransitionsCrossFadeBothWays) {
    EXPECT_TRUE(In("Idle"));
    ASSERT_TRUE(sm.SetBool(kIsWalk, true));
    // A zero step still checks conditions: it starts the fade without using up any of it, so the
    // next 0.1 s is exactly half of the 0.2 s duration.
    Step(0);
    EXPECT_TRUE(sm.IsInTransition());
    EXPECT_TRUE(sm.GetNextStateInfo().IsName("Walk"));
    Step(0.1f);
    EXPECT_NEAR(Pitch(), 40, 0.5f);  // halfway through a 0.2 s fade from 0 to 80 degrees
    Step(0.1f);
    EXPECT_TRUE(In("Walk"));
    EXPECT_FALSE(sm.IsInTransition());
    EXPECT_NEAR(Pitch(), 80, 1e-3f);

    sm.SetBool(kIsWalk, false);
    Step(0.05f);
    // The step before this one only started the fade, so just this 0.05 s counts: 0.05 / 0.2 is a
    // quarter, and 80 - 0.25 * 80 gives 60.
    Step(0.05f);
    EXPECT_NEAR(Pitch(), 60, 1);  // a quarter of the way back (blends are nlerp, not angle-linear)
    Step(0.2f);
    EXPECT_TRUE(In("Idle"));
}

TEST_F(StateMachineTest, TriggerIsConsumedOnceByTheTransitionThatUsesIt) {
    // "reset" has no transition out of Idle, so it waits, set, until Die can use it.
    sm.SetTrigger(kReset);
    Step(0.1f);
    bool value = false;
    ASSERT_TRUE(sm.GetBool(kReset, value));
    EXPECT_TRUE(value);

    sm.SetTrigger(kDie);
    // The trigger is cleared when its transition starts, not when the fade ends, so it already
    // reads false while Die is still the next state.
    Step(0.1f);
    EXPECT_TRUE(sm.GetNextStateInfo().IsName("Die"));
    sm.GetBool(kDie, value);
    EXPECT_FALSE(value);  // consumed by the any-state transition
    Step(0.2f);           // the fade ends, and Die's own transition at once takes the waiting "reset"
    EXPECT_TRUE(In("Idle"));
    sm.GetBool(kReset, value);
    EXPECT_FALSE(value);
    for (int i = 0; i < 10; ++i) Step(0.1f);
    EXPECT_TRUE(In("Idle"));  // neither trigger fires a second time

    // A trigger no transition can use (Die does not re-enter itself) stays set until reset.
    sm.SetTrigger(kDie);
    // The zero step starts the fade and the 0.3 s step outlasts its 0.2 s, so Die is current
    // afterwards.
    Step(0);
    Step(0.3f);
    ASSERT_TRUE(In("Die"));
    // Entering Die again would start its time over, so a later value above this one shows that it
    // simply kept playing.
    const float t = sm.GetCurrentStateInfo().normalizedTime;
    sm.SetTrigger(kDie);
    Step(0.1f);
    EXPECT_TRUE(In("Die"));
    EXPECT_FALSE(sm.IsInTransition());
    EXPECT_GT(sm.GetCurrentStateInfo().normalizedTime, t);
    sm.ResetTrigger(kDie);
    sm.GetBool(kDie, value);
    EXPECT_FALSE(value);
}

TEST_F(StateMachineTest, ExitTimeEndsTheAttackAndItsEventFiresOnce) {
    sm.SetBool(kIsAttack, true);
    // With duration 0 there is no fade: Attack is already current after the zero step, and its
    // time starts at 0.
    Step(0);
    ASSERT_TRUE(In("Attack"));
    // Cleared while Attack plays, or Idle would enter Attack again as soon as the exit time brings
    // it back.
    sm.SetBool(kIsAttack, false);
    Step(0.3f);
    EXPECT_EQ(Fired("OnAttack"), 0);
    Step(0.3f);
    EXPECT_EQ(Fired("OnAttack"), 1);
    EXPECT_TRUE(In("Attack"));
    Step(0.3f);
    EXPECT_TRUE(In("Attack"));  // normalised 0.9 < exit time 1
    // Brings normalised time to 1.1, past the exit time of 1.
    Step(0.2f);
    EXPECT_TRUE(In("Idle"));
    EXPECT_EQ(Fired("OnAttack"), 1);

    // A long stall that jumps past the whole clip still lands the blow exactly once.
    events.clear();
    sm.SetBool(kIsAttack, true);
    Step(0);
    sm.SetBool(kIsAttack, false);
    // One step covers both the event at 0.4 and the exit at 1, so the event has to be collected
    // although the state is left within the same update.
    Step(2.5f);
    EXPECT_EQ(Fired("OnAttack"), 1);
    EXPECT_TRUE(In("Idle"));
}

TEST(StateMachineExitTime, BelowOneOnALoopAppliesEveryCycle) {
    auto built = gstest::MakeController(nlohmann::json::parse(R"({
      "parameters": [ {"name": "stop", "type": "bool"} ],
      "layers": [ { "states": [
        { "name": "Walk", "clip": "walk", "transitions": [
            { "to": "Stop", "duration": 0, "hasExitTime": true, "exitTime": 0.75,
              "conditions": [ {"parameter": "stop"} ] } ] },
        { "name": "Stop", "clip": "idle" } ] } ] })"),
                                        {{"walk", Hold(10, true)}, {"idle", Hold(0, true)}});
    ASSERT_TRUE(built.errors.empty());
    AnimatorStateMachine sm;
    Pose rest;
    rest.Resize(built.controller->bonePaths.size());
    sm.Init(built.controller, rest);
    std::vector<AnimatorStateMachine::FiredEvent> ev;
    // The first cycle passes 0.75 while "stop" is still false, so Walk goes on. A check against
    // total time would see 1.3 > 0.75 and leave at once after the flag is set; the check per cycle
    // waits for 1.75, which falls between 1.7 and 1.8.
    for (int i = 0; i < 12; ++i) sm.Update(0.1f, ev);  // normalised 1.2
    sm.SetBool(AnimStringToHash("stop"), true);
    sm.Update(0.1f, ev);  // 1.3: condition holds, but this cycle has not reached 0.75 yet
    EXPECT_TRUE(sm.GetCurrentStateInfo().IsName("Walk"));
    for (int i = 0; i < 4; ++i) sm.Update(0.1f, ev);  // 1.7
    EXPECT_TRUE(sm.GetCurrentStateInfo().IsName("Walk"));
    sm.Update(0.1f, ev);  // 1.8
    EXPECT_TRUE(sm.GetCurrentStateInfo().IsName("Stop"));
}

TEST_F(StateMachineTest, InterruptedFadeContinuesFromThePoseReached) {
    sm.SetBool(kIsWalk, true);
    Step(0);
    Step(0.1f);
    const float before = Pitch();  // ~40, halfway to Walk
    sm.SetTrigger(kDie);
    // The new fade starts at weight 0 from the blended pose, so the pitch must stay near 40.
    // Starting from Walk's own pose would make it jump to 80. Halfway to Die it is then (40 - 60)
    // / 2 = -10.
    Step(0);  // the any-state transition interrupts the running fade
    EXPECT_TRUE(sm.GetNextStateInfo().IsName("Die"));
    EXPECT_NEAR(Pitch(), before, 1e-3f);
    Step(0.1f);
    EXPECT_NEAR(Pitch(), (before + -60) / 2, 0.5f);
    Step(0.1f);
    EXPECT_TRUE(In("Die"));
    EXPECT_NEAR(Pitch(), -60, 1e-3f);
}

TEST_F(StateMachineTest, PlayAndCrossFadeByName) {
    EXPECT_FALSE(sm.Play(AnimStringToHash("Nope")));
    // Play takes effect at once, without an Update, and its last argument is a normalised start
    // time.
    ASSERT_TRUE(sm.Play(AnimStringToHash("Walk"), 0, 0.5f));
    EXPECT_TRUE(In("Walk"));
    EXPECT_FLOAT_EQ(sm.GetCurrentStateInfo().normalizedTime, 0.5f);
    // Walk's own transition (isWalk false) would pull it back to Idle; hold it there.
    sm.SetBool(kIsWalk, true);
    // The controller has no transition from Walk to Attack; a cross-fade by name needs none. It
    // starts with the call, so the following 0.2 s step is already half of the 0.4 s.
    ASSERT_TRUE(sm.CrossFadeInFixedTime(AnimStringToHash("Attack"), 0.4f));
    Step(0.2f);
    EXPECT_NEAR(Pitch(), 60, 0.5f);  // halfway from 80 to 40 degrees
}

TEST(StateMachineLayers, OverrideLayerBlendsOnlyTheBonesItAnimates) {
    auto arm = gstest::Swing(1, 90, 90, true);
    arm["curves"][0]["path"] = "Arm";
    auto body = nlohmann::json::parse(R"({"length": 1, "loop": true, "curves": [
        {"path": "Bone", "rotation": [{"time": 0, "euler": [20, 0, 0]}]},
        {"path": "Arm", "rotation": [{"time": 0, "euler": [10, 0, 0]}]}]})");
    auto built = gstest::MakeController(nlohmann::json::parse(R"({
      "layers": [ { "states": [ { "name": "Body", "clip": "body" } ] },
                  { "name": "Upper", "weight": 0.5, "states": [ { "name": "Wave", "clip": "arm" } ] } ] })"),
                                        {{"body", body}, {"arm", arm}});
    ASSERT_TRUE(built.errors.empty());
    const auto& paths = built.controller->bonePaths;
    // Slots are looked up by path, so the test does not depend on the order in which the
    // controller collects bones from its clips.
    const size_t boneSlot = std::find(paths.begin(), paths.end(), "Bone") - paths.begin();
    const size_t armSlot = std::find(paths.begin(), paths.end(), "Arm") - paths.begin();
    AnimatorStateMachine sm;
    Pose rest, pose;
    rest.Resize(paths.size());
    sm.Init(built.controller, rest);
    std::vector<AnimatorStateMachine::FiredEvent> ev;
    sm.Update(0.1f, ev);
    sm.Evaluate(pose);
    EXPECT_NEAR(PitchDegrees(pose.rotations[boneSlot]), 20, 1e-3f);  // untouched by the upper layer
    // The upper layer's weight of 0.5 gives 10 + 0.5 * (90 - 10) = 50, whereas Bone has no curve
    // in that layer and keeps the full 20.
    EXPECT_NEAR(PitchDegrees(pose.rotations[armSlot]), 50, 0.5f);    // halfway from 10 to 90
}

TEST(AnimatorControllerLoad, BadReferencesAreReportedAndTheRestStillWorks) {
    auto built = gstest::MakeController(nlohmann::json::parse(R"({
      "parameters": [ {"name": "go", "type": "bool"}, {"name": "n", "type": "float"},
                      {"name": "go", "type": "trigger"} ],
      "layers": [ { "defaultState": "Missing", "states": [
        { "name": "A", "clip": "a", "transitions": [
            { "to": "Ghost", "conditions": [ {"parameter": "go"} ] },
            { "to": "B", "conditions": [ {"parameter": "nothing"} ] },
            { "to": "B", "conditions": [ {"parameter": "n", "mode": "if"} ] },
            { "to": "B" },
            { "to": "B", "duration": 0, "conditions": [ {"parameter": "go"} ] } ] },
        { "name": "B", "clip": "lost.json" } ] } ] })"),
                                        {{"a", Hold(5, true)}}, "anim/Broken.controller.json");
    ASSERT_TRUE(built.controller);
    const std::vector<std::string> expected = {
        "anim/Broken.controller.json: /parameters/2/name: duplicate parameter 'go'",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message, split over two lines
        "anim/Broken.controller.json: /layers/0/states/1/clip: state 'B': clip 'lost.json' could not be "
        "loaded: no such file",
        "anim/Broken.controller.json: /layers/0/defaultState: names missing state 'Missing'; using 'A'",
        "anim/Broken.controller.json: /layers/0/states/0/transitions/0/to: transition from 'A' names missing "
        "state "
        "'Ghost' in layer 'Layer 0'",
        "anim/Broken.controller.json: /layers/0/states/0/transitions/1/conditions/0/parameter: names missing "
        "parameter 'nothing'",
        "anim/Broken.controller.json: /layers/0/states/0/transitions/2/conditions/0/mode: mode 'if' does not "
        "fit "
        "float parameter 'n'",
        "anim/Broken.controller.json: /layers/0/states/0/transitions/3: transition from 'A' to 'B' has "
        "neither "
        "conditions nor an exit time, so it would fire every frame",
    };
    // Comparing the whole list also fixes the order and rules out extra messages. State clips are
    // reported before the default state, and transitions last.
    EXPECT_EQ(built.errors, expected);

    // The one good transition is kept and works.
    AnimatorStateMachine sm;
    Pose rest;
    rest.Resize(built.controller->bonePaths.size());
    sm.Init(built.controller, rest);
    std::vector<AnimatorStateMachine::FiredEvent> ev;
    sm.SetBool(AnimStringToHash("go"), true);
    // This one step relies on three recoveries: the default state falls back to A, "go" keeps its
    // first type, bool, and B remains a valid target although its clip could not be loaded.
    sm.Update(0.1f, ev);
    EXPECT_TRUE(sm.GetCurrentStateInfo().IsName("B"));
}
