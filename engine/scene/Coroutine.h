// Frame-spanning routines on behaviours, written as C++20 coroutines:
//
//     Coroutine Blink() {
//         for (;;) {
//             co_await WaitForSeconds{0.5f};          // scaled time (stops at time scale 0)
//             co_await WaitForSecondsRealtime{1.0f};  // real time (virtual under --fixed-dt)
//             co_await WaitForNextFrame{};
//             co_await WaitUntil{[this] { return ready; }};
//             co_await Fade();                         // runs a nested routine to its end
//         }
//     }
//     StartCoroutine(Blink());
//
// A routine runs synchronously inside StartCoroutine up to its first wait, then is resumed at
// step 4 of the frame (after Update) once its wait is over. It is stopped (its frame destroyed,
// so its locals' destructors run) by StopCoroutine / StopAllCoroutines, when its behaviour is
// destroyed, and when the behaviour's object becomes inactive. Disabling the behaviour alone does
// not stop it. A routine must not outlive the behaviour whose members it uses; the engine ensures
// that for routines started through that behaviour.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Compat.h"

namespace engine {

struct WaitForNextFrame {};
struct WaitForSeconds {
    float seconds = 0;  // scaled seconds; <= 0 waits for the next frame
};
struct WaitForSecondsRealtime {
    float seconds = 0;  // unscaled seconds of the run's clock
};
struct WaitUntil {
    std::function<bool()> condition;  // checked once per frame at step 4
};

namespace detail {
struct CoroutineTask;  // scheduler record of one started routine (Coroutine.cpp)
}

class Coroutine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct Wait {
        enum Kind : uint8_t { None, NextFrame, ScaledUntil, RealUntil, Condition } kind = None;
        double until = 0;  // time that ends ScaledUntil / RealUntil
        std::function<bool()> condition;
    };

    struct promise_type {
        detail::CoroutineTask* task = nullptr;  // set when started or awaited
        std::coroutine_handle<> parent;         // routine awaiting this one, if nested
        bool startingInline = false;            // being run by the parent's co_await, not the scheduler

        Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Awaiters hand over control by plain calls, never by returning a handle to resume: that
        // needs guaranteed tail calls, which some targets (WebAssembly without the tail-call
        // feature) lack.
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(WaitForNextFrame);
        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(WaitUntil w);
        Coroutine&& await_transform(Coroutine&& nested) { return static_cast<Coroutine&&>(nested); }
    };

    Coroutine() = default;
    Coroutine(Coroutine&& other) noexcept : _handle(other._handle) { other._handle = {}; }
    Coroutine& operator=(Coroutine&& other) noexcept;
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine();

    bool valid() const { return static_cast<bool>(_handle); }

    // Awaiting a Coroutine from another one runs it as a nested routine.
    bool await_ready() const noexcept { return !_handle || _handle.done(); }
    // Runs the nested routine up to its first wait; false (the awaiting routine goes on at once)
    // when it finished without waiting.
    bool await_suspend(std::coroutine_handle<promise_type> awaiting);
    void await_resume() const noexcept {}

    // Gives up ownership of the frame (used by the scheduler).
    Handle Release() {
        Handle h = _handle;
        _handle = {};
        return h;
    }

private:
    explicit Coroutine(Handle h) : _handle(h) {}
    Handle _handle;
};

// Identifies one started routine, for StopCoroutine. Zero is "none".
struct CoroutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(CoroutineId, CoroutineId) = default;
};

}  // namespace engine
