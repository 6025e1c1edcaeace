// Coroutines and tweens.
#include <gtest/gtest.h>

#include "engine/app/TestHarness.h"
#include "engine/core/Time.h"
#include "tests/engine/scene/TestComponents.h"

using namespace engine;

namespace {

// Runs coroutines and tweens on a harness whose frames advance only when a test calls Step, so
// waits and end points can be checked frame by frame. The Waiter's routines append to events as
// they pass each point, and the tests compare that list with the expected order. Forever counts
// its resumptions in ticks instead, which shows whether a routine still runs. A routine starts
// inside StartCoroutine and goes on to its first wait before the call returns.
struct Waiter : Behaviour {
    std::vector<std::string> events;
    int ticks = 0;

    Coroutine Realtime(float seconds) {
        co_await WaitForSecondsRealtime{seconds};
        events.push_back("real@" + std::to_string(Time::FrameCount()));
    }
    Coroutine Scaled(float seconds) {
        co_await WaitForSeconds{seconds};
        events.push_back("scaled@" + std::to_string(Time::FrameCount()));
    }
    Coroutine Inner() {
        events.push_back("inner-begin");
        co_await WaitForNextFrame{};
        events.push_back("inner-end");
    }
    // Awaiting another routine suspends this one until that one has ended, however many frames it
    // waits.
    Coroutine Outer() {
        co_await Inner();
        events.push_back("outer-after-inner");
    }
    Coroutine AtOnce() {
        events.push_back("at-once");
        // Without this statement the body would hold no coroutine keyword, and the function would
        // be an ordinary one that lacks a return value.
        co_return;
    }
    Coroutine TwoDeep() {
        co_await Outer();
        events.push_back("two-deep-after");
    }
    Coroutine Chain() {
        co_await AtOnce();
        events.push_back("after-at-once");
        co_await TwoDeep();
        events.push_back("chain-end");
    }
    Coroutine Forever() {
        for (;;) {
            // Counted before the wait, so the first tick falls inside StartCoroutine, before any
            // frame.
            ++ticks;
            co_await WaitForNextFrame{};
        }
    }
};

}  // namespace

TEST(Coroutines, RealTimeWaitsIgnoreTimeScaleAndScaledOnesStop) {
    TestHarness h(0.1);
    auto* w = GameObject::Create("W")->AddComponent<Waiter>();
    // Time is stopped before either routine starts, so the scaled wait gains nothing during the
    // first 12 steps.
    Time::SetTimeScale(0);
    w->StartCoroutine(w->Realtime(1.0f));
    w->StartCoroutine(w->Scaled(0.5f));
    h.Step(12);
    // Started before frame 0; 1 s of real time has passed when frame 9 (the tenth, 0.1 s each) runs.
    EXPECT_EQ(w->events, std::vector<std::string>{"real@9"});
    Time::SetTimeScale(1);
    h.Step(6);
    ASSERT_EQ(w->events.size(), 2u);
    // rfind with start 0 tests for a prefix. Six steps give 0.6 s for a wait of 0.5 s, and the
    // exact frame is left open.
    EXPECT_EQ(w->events[1].rfind("scaled@", 0), 0u);
}

TEST(Coroutines, NestedRoutineRunsToItsEndBeforeTheCallerContinues) {
    TestHarness h;
    auto* w = GameObject::Create("W")->AddComponent<Waiter>();
    w->StartCoroutine(w->Outer());
    EXPECT_EQ(w->events, std::vector<std::string>{"inner-begin"})
        << "runs synchronously up to the first wait";
    // Started between frames, as if during frame 0: the wait for the next frame ends in frame 1.
    h.Step(1);
    EXPECT_EQ(w->events.size(), 1u);
    h.Step(1);
    EXPECT_EQ(w->events, (std::vector<std::string>{"inner-begin", "inner-end", "outer-after-inner"}));
}

TEST(Coroutines, NestedRoutinesThatFinishAtOnceOrSeveralLevelsDownHandBackInOrder) {
    TestHarness h;
    auto* w = GameObject::Create("W")->AddComponent<Waiter>();
    w->StartCoroutine(w->Chain());
    // A nested routine without a wait returns to its caller at once; the two-deep one runs down to
    // the innermost wait.
    EXPECT_EQ(w->events, (std::vector<std::string>{"at-once", "after-at-once", "inner-begin"}));
    h.Step(2);
    // The innermost wait over, each level goes on in the same frame, innermost first.
    EXPECT_EQ(w->events, (std::vector<std::string>{"at-once", "after-at-once", "inner-begin", "inner-end",
                                                   "outer-after-inner", "two-deep-after", "chain-end"}));
    // Stopping a root whose nested routines wait frees them with it.
    w->events.clear();
    w->StartCoroutine(w->TwoDeep());
    // The inner routine has already begun, so its first event is in the list; the three frames
    // that follow must add nothing from any of the three levels.
    w->StopAllCoroutines();
    h.Step(3);
    EXPECT_EQ(w->events, std::vector<std::string>{"inner-begin"});
}

TEST(Coroutines, StopWhenAskedDeactivatedOrDestroyed) {
    struct Case {
        const char* what;
        std::function<void(Waiter&, CoroutineId)> stop;
    };
    const Case cases[] = {
        {"StopCoroutine", [](Waiter& w, CoroutineId id) { w.StopCoroutine(id); }},
        {"StopAllCoroutines", [](Waiter& w, CoroutineId) { w.StopAllCoroutines(); }},
        {"SetActive(false)", [](Waiter& w, CoroutineId) { w.gameObject().SetActive(false); }},
        {"Destroy", [](Waiter& w, CoroutineId) { Destroy(&w.gameObject()); }},
    };
    for (const Case& c : cases) {
        TestHarness h;
        auto* w = GameObject::Create("W")->AddComponent<Waiter>();
        // The Destroy case frees the Waiter during the later steps. The weak reference tells
        // whether w may still be used.
        Ref<Waiter> ref(w);
        const CoroutineId id = w->StartCoroutine(w->Forever());
        h.Step(3);
        // One tick at the start, none in frame 0, then one each in frames 1 and 2 makes 3.
        ASSERT_EQ(w->ticks, 3) << c.what;
        c.stop(*w, id);
        h.Step(3);
        if (ref) {
            EXPECT_EQ(w->ticks, 3) << c.what;
            // Only the SetActive case gets here with an inactive object. Its routine must have
            // ended, not paused, so two more frames leave ticks at 3.
            if (!w->gameObject().activeSelf()) {
                w->gameObject().SetActive(true);
                h.Step(2);
                EXPECT_EQ(w->ticks, 3) << c.what << ": reactivation does not resume a stopped routine";
            }
        }
    }
}

TEST(Coroutines, DisablingTheBehaviourAloneKeepsItsRoutines) {
    TestHarness h;
    auto* w = GameObject::Create("W")->AddComponent<Waiter>();
    w->StartCoroutine(w->Forever());
    w->SetEnabled(false);
    h.Step(3);
    // The same count as for an enabled behaviour: only deactivating the object stops routines, not
    // the enabled flag.
    EXPECT_EQ(w->ticks, 3);
}

TEST(Tweens, ReachTheEndPointAlongTheirEase) {
    struct Case {
        Ease ease;
        float expectedHalfway;  // fraction of the way at half the duration
    };
    // Half way, OutCubic gives 1 - 0.5^3 = 0.875 and InCubic 0.5^3 = 0.125. InOutCubic is
    // symmetric and so meets Linear at 0.5, though it differs elsewhere.
    for (const Case& c : {Case{Ease::Linear, 0.5f}, Case{Ease::OutCubic, 0.875f}, Case{Ease::InCubic, 0.125f},
                          Case{Ease::InOutCubic, 0.5f}}) {
        TestHarness h(0.1);
        GameObject* go = GameObject::Create("Mover");
        go->transform().SetPosition({0, 0, 0});
        int completed = 0;
        Tweens::Move(go->transform(), {10, 0, 0}, 1.0f, c.ease).OnComplete([&] { ++completed; });
        // Five steps of 0.1 s are half the duration. The first step counts in full, unlike a wait
        // for the next frame, which frame 0 does not end.
        h.Step(5);
        EXPECT_NEAR(go->transform().position().x, 10 * c.expectedHalfway, 1e-3f) << static_cast<int>(c.ease);
        h.Step(5);
        // Ten additions of 0.1 need not sum to exactly 1, so the exact comparison holds only if
        // the last step sets the target itself.
        EXPECT_EQ(go->transform().position().x, 10.0f) << "lands exactly on the target";
        EXPECT_EQ(completed, 1);
        h.Step(2);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
}

TEST(Tweens, LocalMovesUnderAParentAndDieWithTheirObject) {
    TestHarness h(0.1);
    GameObject* parent = GameObject::Create("P");
    parent->transform().SetPosition({100, 0, 0});
    GameObject* child = GameObject::Create("C");
    child->transform().SetParent(&parent->transform(), false);
    Tweens::LocalMove(child->transform(), {0, 2, 0}, 0.2f);
    h.Step(2);
    EXPECT_EQ(child->transform().localPosition(), Vector3(0, 2, 0));
    EXPECT_EQ(child->transform().position(), Vector3(100, 2, 0));

    bool called = false;
    Tweens::Move(child->transform(), {0, 0, 0}, 1.0f).OnComplete([&] { called = true; });
    Destroy(child);
    // Two seconds, twice the tween's duration, so a tween that outlived its object would have
    // completed by now.
    h.Step(20);
    EXPECT_FALSE(called);
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    GameObject* other = GameObject::Create("O");
    Tweens::Move(other->transform(), {5, 0, 0}, 1.0f);
    // Returns how many tweens it ended. The jump happens within the call, as no step follows
    // before the position is read.
    EXPECT_EQ(Tweens::Kill(other->transform(), true), 1);
    EXPECT_EQ(other->transform().position(), Vector3(5, 0, 0)) << "killing with complete jumps to the end";
}

TEST(Tweens, UnscaledTweensRunWhileTimeIsStopped) {
    TestHarness h(0.1);
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    Time::SetTimeScale(0);
    Tweens::Move(a->transform(), {1, 0, 0}, 0.5f);
    Tweens::Move(b->transform(), {1, 0, 0}, 0.5f).SetUnscaled();
    // 0.6 s of real time covers the 0.5 s tween of b, while a gains no scaled time and stays at
    // its start.
    h.Step(6);
    EXPECT_EQ(a->transform().position().x, 0.0f);
    EXPECT_EQ(b->transform().position().x, 1.0f);
}
