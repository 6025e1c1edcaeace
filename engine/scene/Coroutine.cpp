#include "engine/scene/Coroutine.h"

#include <exception>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/detail/Internal.h"

namespace engine {

namespace detail {

struct CoroutineTask {
    uint64_t id = 0;
    Ref<Behaviour> owner;
    const Behaviour* ownerKey = nullptr;  // identity even after the owner is gone
    Coroutine::Handle root;
    Coroutine::Handle current;  // innermost routine: the one that waits
    Coroutine::Wait wait;
    long waitFrame = 0;  // frame in which the wait began: a wait never ends in that same frame
    bool running = false;
    bool finished = false;
};

}  // namespace detail

namespace {

struct Scheduler {
    std::vector<std::unique_ptr<detail::CoroutineTask>> tasks;
    uint64_t nextId = 1;
    bool dirty = false;  // finished tasks waiting to be removed
};

Scheduler& Sched() {
    static auto* s = new Scheduler();  // never freed: see ObjectSlots
    return *s;
}

void Finish(detail::CoroutineTask& t) {
    if (t.finished) return;
    t.finished = true;
    Sched().dirty = true;
    if (!t.running && t.root) {
        t.root.destroy();  // nested routines are owned by the root's frame and go with it
        t.root = {};
    }
}

void Resume(detail::CoroutineTask& t) {
    t.running = true;
    t.wait = {};
    t.current.resume();
    t.running = false;
    if (t.finished || t.root.done()) {
        t.finished = false;  // let Finish free the frame now that it is no longer running
        Finish(t);
    }
}

void Compact() {
    auto& s = Sched();
    if (!s.dirty) return;
    std::erase_if(s.tasks, [](const auto& t) { return t->finished; });
    s.dirty = false;
}

// Sums of frame times come out a rounding error short of round numbers (ten frames of 0.1 s
// make 0.9999999999999999 s), so a wait counts as over that close to its end.
constexpr double kTimeTolerance = 1e-5;

bool WaitOver(const detail::CoroutineTask& t) {
    if (Time::FrameCount() <= t.waitFrame) return false;
    switch (t.wait.kind) {
        case Coroutine::Wait::None:
        case Coroutine::Wait::NextFrame:
            return true;
        case Coroutine::Wait::ScaledUntil:
            return Time::TimeSinceStart() >= t.wait.until - kTimeTolerance;
        case Coroutine::Wait::RealUntil:
            return Time::RealtimeSinceStartup() >= t.wait.until - kTimeTolerance;
        case Coroutine::Wait::Condition:
            return !t.wait.condition || t.wait.condition();
    }
    return true;
}

}  // namespace

// ---- promise -----------------------------------------------------------------------------------------

void Coroutine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (!p.parent) return;  // a root routine: the scheduler sees it done
    if (p.task != nullptr) p.task->current = Handle::from_address(p.parent.address());
    // Finished inside the parent's co_await: the parent's await_suspend goes on by itself.
    if (p.startingInline) return;
    // Finished after a wait (resumed by the scheduler): the parent goes on from here. Its co_await
    // ends by destroying this frame, so nothing of it is touched after the call.
    std::coroutine_handle<> caller = p.parent;
    caller.resume();
}

void Coroutine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Coroutine: unhandled exception: ") + e.what());
    } catch (...) {
        Log::Error("Coroutine: unhandled exception");
    }
}

namespace {
void SetWait(detail::CoroutineTask* task, Coroutine::Wait wait) {
    if (task == nullptr) return;
    task->wait = std::move(wait);
    task->waitFrame = Time::FrameCount();
}
}  // namespace

std::suspend_always Coroutine::promise_type::await_transform(WaitForNextFrame) {
    SetWait(task, {Wait::NextFrame, 0, {}});
    return {};
}
std::suspend_always Coroutine::promise_type::await_transform(WaitForSeconds w) {
    if (w.seconds <= 0)
        SetWait(task, {Wait::NextFrame, 0, {}});
    else
        SetWait(task, {Wait::ScaledUntil, static_cast<double>(Time::TimeSinceStart()) + w.seconds, {}});
    return {};
}
std::suspend_always Coroutine::promise_type::await_transform(WaitForSecondsRealtime w) {
    SetWait(task, {Wait::RealUntil, Time::RealtimeSinceStartup() + static_cast<double>(w.seconds), {}});
    return {};
}
std::suspend_always Coroutine::promise_type::await_transform(WaitUntil w) {
    SetWait(task, {Wait::Condition, 0, std::move(w.condition)});
    return {};
}

Coroutine& Coroutine::operator=(Coroutine&& other) noexcept {
    if (this != &other) {
        if (_handle) _handle.destroy();
        _handle = other._handle;
        other._handle = {};
    }
    return *this;
}

Coroutine::~Coroutine() {
    if (_handle) _handle.destroy();
}

bool Coroutine::await_suspend(std::coroutine_handle<promise_type> awaiting) {
    promise_type& child = _handle.promise();
    child.task = awaiting.promise().task;
    child.parent = awaiting;
    if (child.task != nullptr) child.task->current = _handle;
    child.startingInline = true;  // start the nested routine right away
    _handle.resume();
    if (_handle.done()) return false;
    child.startingInline = false;
    return true;
}

// ---- scheduler ---------------------------------------------------------------------------------------

namespace detail {

CoroutineId StartRoutine(Behaviour& owner, Coroutine routine) {
    auto& s = Sched();
    auto task = std::make_unique<CoroutineTask>();
    CoroutineTask& t = *task;
    t.id = s.nextId++;
    t.owner = Ref<Behaviour>(&owner);
    t.ownerKey = &owner;
    t.root = routine.Release();
    t.current = t.root;
    t.root.promise().task = &t;
    s.tasks.push_back(std::move(task));
    const CoroutineId id{t.id};
    Resume(t);  // runs synchronously up to the first wait
    return id;
}

void StopRoutine(Behaviour& owner, CoroutineId id) {
    for (auto& t : Sched().tasks)
        if (t->id == id.value && t->ownerKey == &owner) Finish(*t);
}

void StopRoutinesOf(const Behaviour& owner) {
    for (auto& t : Sched().tasks)
        if (t->ownerKey == &owner) Finish(*t);
}

void AdvanceRoutines() {
    auto& s = Sched();
    const size_t n = s.tasks.size();  // routines started while resuming wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        CoroutineTask& t = *s.tasks[i];
        if (t.finished) continue;
        if (!t.owner) {
            Finish(t);
            continue;
        }
        if (WaitOver(t)) Resume(t);
    }
    Compact();
}

void ClearRoutines() {
    for (auto& t : Sched().tasks) Finish(*t);
    Compact();
}

int RoutineCount() {
    int n = 0;
    for (auto& t : Sched().tasks) n += t->finished ? 0 : 1;
    return n;
}

}  // namespace detail
}  // namespace engine
