/*
 * Keeps each running tween as a record in one process-wide list that Advance steps forward once
 * per call. The factory functions fill in a record and pass it to Add, which assigns an id; a
 * Tween handle holds just that id and looks the record up again on each call. Advance adds frame
 * time, waits out the delay, captures the start value, then writes the eased blend of start and
 * end through Apply. A finished or killed tween is first only marked dead, and Advance erases such
 * records after its loop, so indices stay valid while callbacks run.
 */
#include "engine/scene/Tween.h"

#include <algorithm>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/detail/Internal.h"

namespace engine {

float Evaluate(Ease ease, float t) {
    t = math::Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InCubic:
            return math::EaseInCubic(t);
        case Ease::OutCubic:
            return math::EaseOutCubic(t);
        case Ease::InOutCubic: {
            // The two halves meet at t = 0.5, where both give 0.5. At t = 0.25 this one gives 4 *
            // 0.015625 = 0.0625; at t = 0.75 the other has u = 0.5 and gives 1 - 0.125 / 2 =
            // 0.9375, its mirror image.
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * u / 2.0f;
        }
    }
    return t;
}

namespace {

enum class Kind { Move, LocalMove, Scale, Value };

struct TweenRecord {
    uint64_t id = 0;
    Kind kind = Kind::Move;
    Ref<Transform> target;
    Ref<Object> owner;  // Value tweens: dies with it when set
    // Tells a tween that never had an owner from one whose owner has died; the reference alone
    // tests false in both cases.
    bool hasOwner = false;
    Vector3 from{0}, to{0};  // Value tweens use x
    float duration = 0;
    float delay = 0;
    float elapsed = 0;
    Ease ease = Ease::Linear;
    bool unscaled = false;
    bool started = false;  // `from` captured (after the delay)
    bool dead = false;
    std::function<void()> onComplete;
    std::function<void(float)> setter;
};

struct TweenState {
    std::vector<TweenRecord> tweens;
    // Starts at 1 so that a default-constructed Tween, whose id is 0, matches no record.
    uint64_t nextId = 1;
};

TweenState& State() {
    static auto* s = new TweenState();  // never freed: see ObjectSlots
    return *s;
}

// The pointer is good only until the list grows or is erased from, so use it at once and don't
// keep it.
TweenRecord* FindRecord(uint64_t id) {
    for (auto& t : State().tweens)
        if (t.id == id && !t.dead) return &t;
    return nullptr;
}

// Transform tweens need a live target here, since the pointer is used without a check. Value
// tweens have no target to read and return their stored start.
Vector3 Current(const TweenRecord& t) {
    Transform* tr = t.target.get();
    switch (t.kind) {
        case Kind::Move:
            return tr->position();
        case Kind::LocalMove:
            return tr->localPosition();
        case Kind::Scale:
            return tr->localScale();
        case Kind::Value:
            return t.from;
    }
    return {};
}

bool Alive(const TweenRecord& t) {
    if (t.kind == Kind::Value) return !t.hasOwner || static_cast<bool>(t.owner);
    return static_cast<bool>(t.target);
}

void Apply(TweenRecord& t, float k) {
    const Vector3 v = t.from + (t.to - t.from) * k;
    switch (t.kind) {
        case Kind::Move:
            t.target->SetPosition(v);
            break;
        case Kind::LocalMove:
            t.target->SetLocalPosition(v);
            break;
        case Kind::Scale:
            t.target->SetLocalScale(v);
            break;
        case Kind::Value:
            if (t.setter) t.setter(v.x);
            break;
    }
}

Tween Add(TweenRecord record) {
    auto& s = State();
    record.id = s.nextId++;
    // A negative duration becomes 0, and such a tween ends on the first Advance that gets past its
    // delay.
    record.duration = std::max(0.0f, record.duration);
    const uint64_t id = record.id;
    s.tweens.push_back(std::move(record));
    return Tween::FromId(id);
}

// Ends a tween: lands exactly on the end value and calls back. The record is marked dead first
// so a callback that starts or kills tweens sees a consistent list.
void Complete(size_t index) {
    auto& s = State();
    // Reached when a tween is completed while still waiting out its delay.
    if (!s.tweens[index].started) {
        s.tweens[index].from = Current(s.tweens[index]);
        s.tweens[index].started = true;
    }
    Apply(s.tweens[index], 1.0f);
    s.tweens[index].dead = true;
    // Moved into a local because the callback may start tweens, and a growing list would relocate
    // the record that holds the function being run.
    std::function<void()> done = std::move(s.tweens[index].onComplete);
    if (done) done();
}

}  // namespace

bool Tween::isActive() const {
    return FindRecord(_id) != nullptr;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenRecord* t = FindRecord(_id)) t->onComplete = std::move(callback);
    return *this;
}
Tween& Tween::SetEase(Ease ease) {
    if (TweenRecord* t = FindRecord(_id)) t->ease = ease;
    return *this;
}
Tween& Tween::SetUnscaled(bool unscaled) {
    if (TweenRecord* t = FindRecord(_id)) t->unscaled = unscaled;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    // The delay is subtracted from the same elapsed counter that drives progress, so setting it on
    // a running tween moves it back: with 0.5 s elapsed, a delay of 0.2 leaves 0.3 s of run.
    if (TweenRecord* t = FindRecord(_id)) t->delay = std::max(0.0f, seconds);
    return *this;
}
void Tween::Kill(bool complete) {
    auto& tweens = State().tweens;
    for (size_t i = 0; i < tweens.size(); ++i)
        if (tweens[i].id == _id && !tweens[i].dead) {
            // If the target or owner is gone there is nothing to write to, so the tween just ends,
            // without its completion callback.
            if (complete && Alive(tweens[i]))
                Complete(i);
            else
                tweens[i].dead = true;
            return;
        }
}

Tween Tweens::Move(Transform& target, const Vector3& to, float duration, Ease ease) {
    TweenRecord r;
    r.kind = Kind::Move;
    r.target = Ref<Transform>(&target);
    r.to = to;
    r.duration = duration;
    r.ease = ease;
    return Add(std::move(r));
}
Tween Tweens::LocalMove(Transform& target, const Vector3& to, float duration, Ease ease) {
    TweenRecord r;
    r.kind = Kind::LocalMove;
    r.target = Ref<Transform>(&target);
    r.to = to;
    r.duration = duration;
    r.ease = ease;
    return Add(std::move(r));
}
Tween Tweens::Scale(Transform& target, const Vector3& to, float duration, Ease ease) {
    TweenRecord r;
    r.kind = Kind::Scale;
    r.target = Ref<Transform>(&target);
    r.to = to;
    r.duration = duration;
    r.ease = ease;
    return Add(std::move(r));
}
Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> setter, Ease ease,
                    const Object* owner) {
    TweenRecord r;
    r.kind = Kind::Value;
    r.from = Vector3(from, 0, 0);
    r.to = Vector3(to, 0, 0);
    // The start value is given by the caller, so nothing has to be captured when the delay ends.
    r.started = true;
    r.duration = duration;
    r.ease = ease;
    r.setter = std::move(setter);
    if (owner != nullptr) {
        r.owner = Ref<Object>(const_cast<Object*>(owner));
        r.hasOwner = true;
    }
    return Add(std::move(r));
}

int Tweens::Kill(const Transform& target, bool complete) {
    auto& tweens = State().tweens;
    int n = 0;
    for (size_t i = 0; i < tweens.size(); ++i) {
        if (tweens[i].dead || tweens[i].target.get() != &target) continue;
        ++n;
        if (complete)
            Complete(i);
        else
            tweens[i].dead = true;
    }
    return n;
}

int Tweens::ActiveCount() {
    int n = 0;
    for (const auto& t : State().tweens) n += t.dead ? 0 : 1;
    return n;
}

void Tweens::Advance(float scaledDt, float unscaledDt) {
    auto& tweens = State().tweens;
    const size_t n = tweens.size();  // tweens started by callbacks begin next frame
    for (size_t i = 0; i < n; ++i) {
        if (tweens[i].dead) continue;
        if (!Alive(tweens[i])) {
            tweens[i].dead = true;
            continue;
        }
        TweenRecord& t = tweens[i];
        t.elapsed += t.unscaled ? unscaledDt : scaledDt;
        if (t.elapsed < t.delay) continue;
        if (!t.started) {
            // Read only now, so a delayed tween starts from wherever the target stands when the
            // delay ends.
            t.from = Current(t);
            t.started = true;
        }
        // Time beyond the delay counts as progress: elapsed 0.6 with delay 0.5 gives a run of 0.1.
        const float run = t.elapsed - t.delay;
        // A duration of 0 also ends here, which keeps the division below from dividing by zero.
        if (run >= t.duration - 1e-5f) {  // a float sum of frame times may fall just short
            Complete(i);                  // may append to `tweens`; index access stays valid
            continue;
        }
        Apply(t, Evaluate(t.ease, run / t.duration));
    }
    std::erase_if(tweens, [](const TweenRecord& t) { return t.dead; });
}

// No completion callbacks run. The id counter keeps counting, so handles from before the call
// can't match tweens made after it.
void Tweens::Clear() {
    State().tweens.clear();
}

namespace detail {
void ClearTweens() {
    Tweens::Clear();
}
}  // namespace detail

}  // namespace engine
