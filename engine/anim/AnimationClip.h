// Keyframe clip: local rotation and position curves per bone path, plus timed events.
//
// File format (JSON, fields as below; bone paths are relative to the animator's object, "" is
// the object itself):
//   { "length": 1.0, "loop": true, "interpolation": "smooth",
//     "curves": [ { "path": "Hips/UpperLeg.L",
//                   "rotation": [ {"time": 0, "euler": [20, 0, 0]}, {"time": 0.5, "quaternion": [x,y,z,w]} ],
//                   "position": [ {"time": 0, "value": [0, 0.95, 0]} ] } ],
//     "events": [ {"time": 0.4, "functionName": "OnAttack"} ] }
//
// Decisions:
// - "smooth" (default) is a Catmull-Rom curve through the keys with flat tangents at the ends of
//   a non-looping clip, so motion eases into its first and last poses and flows through the
//   middle ones. "ease" stops at every key (smoothstep), "linear" and "step" do what they say.
// - A looping clip's curves wrap: the segment after the last key runs into the first key one
//   length later, and a last key at `length` is taken as the repeat of the first.
// - Time outside [0, length] wraps for looping clips and clamps for the others.
// - Events are sorted by time on load; `ForEachEventPassed` reports one call per pass through an
//   event's time, however many loop wraps a single step spans (bounded, see kMaxEventPasses).
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/anim/AnimationEvent.h"
#include "engine/core/Math.h"

namespace engine {

namespace anim_detail {
class JsonReader;
}

enum class KeyInterpolation { Smooth, Ease, Linear, Step };

struct RotationKey {
    float time = 0;  // seconds
    Quaternion value = math::Identity();
};
struct PositionKey {
    float time = 0;  // seconds
    Vector3 value{0};
};

// One segment of a smooth rotation curve, ready to evaluate: from `from` to `to` (aligned to the
// same hemisphere) with tangents m0 and m1, starting at t0 and lasting span seconds.
struct RotationSegment {
    float t0 = 0, span = 0;
    Vector4 from{0}, to{0}, m0{0}, m1{0};
};

struct BoneCurve {
    std::string path;                   // bone path relative to the animator's object
    std::vector<RotationKey> rotation;  // empty: the clip leaves the rotation alone
    std::vector<PositionKey> position;  // empty: the clip leaves the position alone
    // Keys in one cycle of a looping clip (a last key repeating the first at `length` is left
    // out), found on load; 0: not known yet, worked out on each sample.
    size_t rotationCycle = 0, positionCycle = 0;
    // Smooth clips: segments -1 .. rotationCycle - 1 of the rotation curve at index + 1, found on
    // load; empty: sampled from the keys.
    std::vector<RotationSegment> rotationSegments;
};

class AnimationClip {
public:
    static constexpr int kMaxEventPasses = 64;  // per step; a longer stall drops the surplus

    std::string assetPath;  // where it was loaded from (or a description for inline clips)
    float length = 1;       // seconds, > 0
    bool loop = false;
    KeyInterpolation interpolation = KeyInterpolation::Smooth;
    std::vector<BoneCurve> curves;
    std::vector<AnimationEvent> events;  // sorted by time

    // Builds a clip from JSON. Bad keys or events are reported and skipped; nullptr only when
    // the clip as a whole is unusable (not an object, no valid length).
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, anim_detail::JsonReader& reader);

    // Clip-local time for a state time in seconds: wrapped (loop) or clamped to [0, length].
    float LocalTime(double stateTime) const;

    Quaternion SampleRotation(const BoneCurve& curve, float localTime) const;
    Vector3 SamplePosition(const BoneCurve& curve, float localTime) const;

    // Calls f(event) for each event passed while state time moved from `from` to `to` (seconds,
    // either direction). An event exactly at `from` counts only when `includeFrom` (the first
    // step after entering a state); one exactly at `to` always counts.
    template <class F>
    void ForEachEventPassed(double from, double to, bool includeFrom, F&& f) const;

private:
    template <class Key>
    struct KeyOf {
        using Value = decltype(Key::value);
    };
    // The keys around segment i (keys i and i + 1 of the cycle) and its tangent scales.
    template <class Value>
    struct SegmentKeys {
        const Value *pm, *p0, *p1, *pp;
        float t0, span, d0, d1;
    };
    template <class Key>
    size_t CycleKeys(const std::vector<Key>& keys) const;
    // Key k of the (possibly periodic) sequence of n keys, with its time.
    template <class Key>
    const typename KeyOf<Key>::Value& KeyAt(const std::vector<Key>& keys, size_t n, long k,
                                            float& time) const;
    // The segment holding t; false (i the key to hold) before the first or after the last key
    // of a clamped clip.
    template <class Key>
    bool FindSegment(const std::vector<Key>& keys, size_t n, float t, long& i) const;
    template <class Key>
    SegmentKeys<typename KeyOf<Key>::Value> SegmentAt(const std::vector<Key>& keys, size_t n, long i) const;
    template <class Key, class Value, class Blend>
    Value Sample(const std::vector<Key>& keys, size_t cycleKeys, float t, Blend blend) const;
    void PrepareSmoothRotation(BoneCurve& curve) const;
};

// ---- inline ------------------------------------------------------------------------------------

template <class F>
void AnimationClip::ForEachEventPassed(double from, double to, bool includeFrom, F&& f) const {
    if (events.empty()) return;
    const bool backwards = to < from;
    auto inRange = [&](double t) {
        if (!backwards) return (t > from || (includeFrom && t == from)) && t <= to;
        return (t < from || (includeFrom && t == from)) && t >= to;
    };
    if (!loop) {
        // A clamped clip only passes through [0, length] once.
        const double a = std::clamp(from, 0.0, double(length)), b = std::clamp(to, 0.0, double(length));
        if (a == b && !(includeFrom && from == to)) return;
        auto clampedIn = [&](double t) {
            if (!backwards) return (t > a || (includeFrom && t == a)) && t <= b;
            return (t < a || (includeFrom && t == a)) && t >= b;
        };
        if (!backwards) {
            for (const auto& e : events)
                if (clampedIn(double(e.time))) f(e);
        } else {
            for (auto it = events.rbegin(); it != events.rend(); ++it)
                if (clampedIn(double(it->time))) f(*it);
        }
        return;
    }
    const double lo = std::min(from, to), hi = std::max(from, to);
    const double firstCycle = std::floor(lo / length);
    const double lastCycle = std::floor(hi / length);
    int passes = 0;
    if (!backwards) {
        for (double c = firstCycle; c <= lastCycle && passes < kMaxEventPasses; c += 1.0) {
            for (const auto& e : events) {
                const double t = c * length + e.time;
                if (inRange(t) && passes < kMaxEventPasses) {
                    ++passes;
                    f(e);
                }
            }
        }
    } else {
        for (double c = lastCycle; c >= firstCycle && passes < kMaxEventPasses; c -= 1.0) {
            for (auto it = events.rbegin(); it != events.rend(); ++it) {
                const double t = c * length + it->time;
                if (inRange(t) && passes < kMaxEventPasses) {
                    ++passes;
                    f(*it);
                }
            }
        }
    }
}

}  // namespace engine
