// The main-thread queue through which the simulated SDKs deliver their callbacks. An SDK schedules
// a call some seconds of real time from now; the app calls Pump once per frame, at frame step 1
// (platform events), and every call that is due runs there, between frames, on the main thread.
//
// Decisions:
// - "Now" is the time given to the last Pump, not a clock read: the app passes the run's real time
//   (virtual under --fixed-dt), so a run with a fixed frame time replays exactly and tests drive
//   the queue with plain numbers.
// - Calls run in order of due time, ties in order of scheduling.
// - A call scheduled while Pump runs waits for the next Pump even when it is already due, so a
//   callback that schedules another one at once (a zero-time reload after a failure) cannot keep
//   a single Pump spinning.
// - A call that throws is logged as an error and the others still run: an SDK callback must not
//   take the frame down.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace engine::sdk {

// Identifies one scheduled call, for Cancel. Zero is "none".
using CallbackId = uint64_t;

class SdkCallbackQueue {
public:
    // The queue shared by every SDK of the process.
    static SdkCallbackQueue& Shared();

    // Runs `call` at the first Pump whose time is at least Now() + delaySeconds (negative or NaN
    // delays count as 0). `what` names the call in the error logged if it throws.
    CallbackId Schedule(double delaySeconds, std::function<void()> call, std::string what = {});
    bool Cancel(CallbackId id);  // false when it already ran or was never scheduled

    // Sets Now() to `realTimeNow` (it never goes backwards) and runs every call that is due and was
    // scheduled before this Pump began. Returns the number of calls run.
    int Pump(double realTimeNow);

    double Now() const { return _now; }
    int PendingCount() const { return static_cast<int>(_calls.size()); }
    // Due time of the earliest pending call, or a negative value when none is pending.
    double NextDueTime() const;

    // Drops every pending call and sets Now() back to 0 (tests and a fresh run).
    void Reset();

private:
    struct Call {
        std::function<void()> call;
        std::string what;
    };
    using Key = std::pair<double, CallbackId>;  // (due time, scheduling order)
    std::map<Key, Call> _calls;
    std::unordered_map<CallbackId, double> _dueById;
    CallbackId _lastId = 0;
    double _now = 0;
};

}  // namespace engine::sdk
