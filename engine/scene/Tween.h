// Tweens: a transform moves (or scales) to a target over a time along an ease curve. Tweens
// advance at step 4 of the frame with the scaled frame time (or the unscaled one when asked),
// snap exactly onto the target on their last step, then call their completion callback. A tween
// dies silently with its transform; Kill stops the tweens of a transform.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/Transform.h"

namespace engine {

enum class Ease { Linear, InCubic, OutCubic, InOutCubic };

float Evaluate(Ease ease, float t);  // t in 0..1, clamped

// Refers to a running tween; stale handles are harmless.
class Tween {
public:
    Tween() = default;
    bool isActive() const;
    // Builder-style setters; no effect on a finished tween.
    Tween& OnComplete(std::function<void()> callback);
    Tween& SetEase(Ease ease);
    Tween& SetUnscaled(bool unscaled = true);  // follow real time (time scale 0 does not stop it)
    Tween& SetDelay(float seconds);
    // Stops it; with `complete` it jumps to the end and calls OnComplete.
    void Kill(bool complete = false);

    uint64_t id() const { return _id; }
    static Tween FromId(uint64_t id) { return Tween(id); }

private:
    explicit Tween(uint64_t id) : _id(id) {}
    uint64_t _id = 0;
};

class Tweens {
public:
    // World-space move of the position.
    static Tween Move(Transform& target, const Vector3& to, float duration, Ease ease = Ease::Linear);
    static Tween LocalMove(Transform& target, const Vector3& to, float duration, Ease ease = Ease::Linear);
    static Tween Move(Transform& target, const Vector3& to, float duration, Ease ease, Space space) {
        return space == Space::World ? Move(target, to, duration, ease)
                                     : LocalMove(target, to, duration, ease);
    }
    static Tween Scale(Transform& target, const Vector3& to, float duration, Ease ease = Ease::Linear);
    // A float from `from` to `to`, written through `setter`; dies with `owner` when one is given.
    static Tween Value(float from, float to, float duration, std::function<void(float)> setter,
                       Ease ease = Ease::Linear, const Object* owner = nullptr);

    // Stops every tween on `target`; returns how many.
    static int Kill(const Transform& target, bool complete = false);
    static int ActiveCount();

    // ---- driven by the app loop (step 4) ------------------------------------------------------
    static void Advance(float scaledDt, float unscaledDt);
    static void Clear();  // tests
};

}  // namespace engine
