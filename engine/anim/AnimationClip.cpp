#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/detail/JsonReader.h"

namespace engine {

using anim_detail::JsonReader;

namespace {

bool ParseInterpolation(const std::string& s, KeyInterpolation& out) {
    if (s == "smooth")
        out = KeyInterpolation::Smooth;
    else if (s == "ease")
        out = KeyInterpolation::Ease;
    else if (s == "linear")
        out = KeyInterpolation::Linear;
    else if (s == "step")
        out = KeyInterpolation::Step;
    else
        return false;
    return true;
}

// Keys must be sorted by time for the segment search; equal times would make a zero-length
// segment, so a later key at the same time replaces the earlier one.
template <class Key>
void SortKeys(std::vector<Key>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    std::vector<Key> out;
    for (const auto& k : keys) {
        if (!out.empty() && out.back().time == k.time)
            out.back() = k;
        else
            out.push_back(k);
    }
    keys.swap(out);
}

Vector4 AsVec(const Quaternion& q) {
    return Vector4(q.x, q.y, q.z, q.w);
}
Vector4 AsVec(const Vector3& v) {
    return Vector4(v, 0);
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, JsonReader& r) {
    if (!j.is_object()) {
        r.Error("", "expected a clip object");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    clip->assetPath = r.asset();
    if (!r.Float(j, "", "length", clip->length, true)) return nullptr;
    if (!(clip->length > 0)) {
        r.Error("/length", "expected a length greater than 0 seconds");
        return nullptr;
    }
    r.Bool(j, "", "loop", clip->loop);
    std::string interp;
    if (r.String(j, "", "interpolation", interp) && !interp.empty() &&
        !ParseInterpolation(interp, clip->interpolation))
        r.Error("/interpolation", "expected one of smooth, ease, linear, step (got '" + interp + "')");

    if (const auto* curves = r.Array(j, "", "curves")) {
        for (size_t i = 0; i < curves->size(); ++i) {
            const auto& c = (*curves)[i];
            const std::string cp = JsonReader::Join("/curves", i);
            if (!c.is_object()) {
                r.Error(cp, "expected a curve object");
                continue;
            }
            BoneCurve curve;
            if (!r.String(c, cp, "path", curve.path, true)) continue;
            if (const auto* rot = r.Array(c, cp, "rotation")) {
                for (size_t k = 0; k < rot->size(); ++k) {
                    const auto& key = (*rot)[k];
                    const std::string kp = JsonReader::Join(JsonReader::Join(cp, "rotation"), k);
                    RotationKey rk;
                    if (!key.is_object() || !r.Float(key, kp, "time", rk.time, true)) {
                        if (!key.is_object()) r.Error(kp, "expected a key object {time, euler|quaternion}");
                        continue;
                    }
                    if (key.contains("euler")) {
                        Vector3 e;
                        if (!r.Vec3(key["euler"], JsonReader::Join(kp, "euler"), e)) continue;
                        rk.value = math::Euler(e);
                    } else if (key.contains("quaternion")) {
                        if (!r.Quat(key["quaternion"], JsonReader::Join(kp, "quaternion"), rk.value))
                            continue;
                    } else {
                        r.Error(kp, "expected \"euler\" (degrees) or \"quaternion\" ([x, y, z, w])");
                        continue;
                    }
                    curve.rotation.push_back(rk);
                }
            }
            if (const auto* pos = r.Array(c, cp, "position")) {
                for (size_t k = 0; k < pos->size(); ++k) {
                    const auto& key = (*pos)[k];
                    const std::string kp = JsonReader::Join(JsonReader::Join(cp, "position"), k);
                    PositionKey pk;
                    if (!key.is_object()) {
                        r.Error(kp, "expected a key object {time, value}");
                        continue;
                    }
                    if (!r.Float(key, kp, "time", pk.time, true)) continue;
                    if (!key.contains("value")) {
                        r.Error(JsonReader::Join(kp, "value"), "missing; expected an array of 3 numbers");
                        continue;
                    }
                    if (!r.Vec3(key["value"], JsonReader::Join(kp, "value"), pk.value)) continue;
                    curve.position.push_back(pk);
                }
            }
            SortKeys(curve.rotation);
            SortKeys(curve.position);
            // Neighbouring keys on the same hemisphere so interpolation takes the short way.
            for (size_t k = 1; k < curve.rotation.size(); ++k)
                if (glm::dot(curve.rotation[k - 1].value, curve.rotation[k].value) < 0)
                    curve.rotation[k].value = -curve.rotation[k].value;
            curve.rotationCycle = clip->CycleKeys(curve.rotation);
            curve.positionCycle = clip->CycleKeys(curve.position);
            clip->PrepareSmoothRotation(curve);
            if (curve.rotation.empty() && curve.position.empty()) {
                r.Error(cp, "curve for '" + curve.path + "' has no rotation or position keys");
                continue;
            }
            clip->curves.push_back(std::move(curve));
        }
    }

    if (const auto* events = r.Array(j, "", "events")) {
        for (size_t i = 0; i < events->size(); ++i) {
            const auto& e = (*events)[i];
            const std::string ep = JsonReader::Join("/events", i);
            if (!e.is_object()) {
                r.Error(ep, "expected an event object {time, functionName}");
                continue;
            }
            AnimationEvent ev;
            if (!r.Float(e, ep, "time", ev.time, true) ||
                !r.String(e, ep, "functionName", ev.functionName, true))
                continue;
            if (ev.time < 0 || ev.time > clip->length) {
                r.Error(JsonReader::Join(ep, "time"),
                        "expected a time within 0.." + std::to_string(clip->length));
                continue;
            }
            if (ev.functionName.empty()) {
                r.Error(JsonReader::Join(ep, "functionName"), "expected a non-empty name");
                continue;
            }
            r.String(e, ep, "stringParameter", ev.stringParameter);
            r.Float(e, ep, "floatParameter", ev.floatParameter);
            r.Int(e, ep, "intParameter", ev.intParameter);
            clip->events.push_back(std::move(ev));
        }
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

float AnimationClip::LocalTime(double stateTime) const {
    if (loop) {
        double t = std::fmod(stateTime, double(length));
        if (t < 0) t += length;
        return static_cast<float>(t);
    }
    return static_cast<float>(std::clamp(stateTime, 0.0, double(length)));
}

template <class Key>
size_t AnimationClip::CycleKeys(const std::vector<Key>& keys) const {
    const size_t n0 = keys.size();
    // A looping clip's last key at `length` that repeats the first is left out of the cycle, so
    // the curve flows through the wrap; one that differs is kept (the curve then jumps there).
    if (n0 > 1 && loop && keys.back().time >= length - 1e-5f && keys.front().time <= 1e-5f &&
        glm::length(AsVec(keys.back().value) - AsVec(keys.front().value)) < 1e-5f)
        return n0 - 1;
    return n0;
}

namespace {

// Cubic Hermite from b to c with tangents m0 and m1 at s in [0, 1].
Vector4 Cubic(const Vector4& b, const Vector4& c, const Vector4& m0, const Vector4& m1, float s) {
    const float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * b + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * c + (s3 - s2) * m1;
}

// Cubic Hermite between b and c with tangents (c - a) * d0 and (dd - b) * d1; `linear` blends
// a -> b directly (the callers pass p0, p1 in the first two slots then).
Vector4 Hermite(Vector4 a, Vector4 b, Vector4 c, Vector4 dd, float s, float d0, float d1, bool linear) {
    if (linear) return a + (b - a) * s;
    const Vector4 m0 = (c - a) * d0, m1 = (dd - b) * d1;
    return Cubic(b, c, m0, m1, s);
}

Vector4 Align(const Vector4& ref, Vector4 v) {
    return glm::dot(ref, v) < 0 ? -v : v;
}

// The smooth rotation segment from b to c (a before, d after): keys are hemisphere-aligned in
// sequence, but the loop wrap and the neighbours may still straddle, so everything is aligned to
// the segment start.
RotationSegment SmoothRotationSegment(Vector4 a, Vector4 b, Vector4 c, Vector4 d, float d0, float d1) {
    RotationSegment seg;
    seg.from = b;
    seg.to = Align(b, c);
    seg.m0 = (seg.to - Align(b, a)) * d0;
    seg.m1 = (Align(b, d) - b) * d1;
    return seg;
}

Quaternion SmoothRotation(const RotationSegment& seg, float s) {
    Vector4 v = Cubic(seg.from, seg.to, seg.m0, seg.m1, s);
    const float len = glm::length(v);
    if (len < 1e-6f) return Quaternion(seg.from.w, seg.from.x, seg.from.y, seg.from.z);
    v /= len;
    return Quaternion(v.w, v.x, v.y, v.z);
}

// Where s lies in a segment starting at t0 and lasting span.
float SegmentFraction(float t, float t0, float span) {
    return span > 1e-6f ? std::clamp((t - t0) / span, 0.0f, 1.0f) : 1.0f;
}

}  // namespace

template <class Key>
const typename AnimationClip::template KeyOf<Key>::Value& AnimationClip::KeyAt(const std::vector<Key>& keys,
                                                                               size_t n, long k,
                                                                               float& time) const {
    if (!loop) {
        const long c = std::clamp<long>(k, 0, long(n) - 1);
        time = keys[size_t(c)].time;
        return keys[size_t(c)].value;
    }
    // Runs outside 0..n-1 by at most two keys past either end: a step or two of wrapping.
    long m = k, cycle = 0;
    while (m < 0) {
        m += long(n);
        --cycle;
    }
    while (m >= long(n)) {
        m -= long(n);
        ++cycle;
    }
    time = keys[size_t(m)].time + float(cycle) * length;
    return keys[size_t(m)].value;
}

template <class Key>
bool AnimationClip::FindSegment(const std::vector<Key>& keys, size_t n, float t, long& i) const {
    // A linear scan: clips have a handful of keys per curve.
    if (t < keys[0].time) {
        if (!loop) {
            i = 0;
            return false;
        }
        i = -1;
        return true;
    }
    long j = 1;
    while (j < long(n) && !(t < keys[size_t(j)].time)) ++j;
    i = j - 1;
    return loop || i < long(n) - 1;
}

template <class Key>
AnimationClip::SegmentKeys<typename AnimationClip::template KeyOf<Key>::Value> AnimationClip::SegmentAt(
    const std::vector<Key>& keys, size_t n, long i) const {
    SegmentKeys<typename KeyOf<Key>::Value> g;
    float t1, tm, tp;
    g.p0 = &KeyAt(keys, n, i, g.t0);
    g.p1 = &KeyAt(keys, n, i + 1, t1);
    g.span = t1 - g.t0;
    // Catmull-Rom tangents scaled by the uneven key spacing; the ends of a clamped clip get flat
    // tangents so the motion settles into its first and last keys.
    g.pm = &KeyAt(keys, n, i - 1, tm);
    g.pp = &KeyAt(keys, n, i + 2, tp);
    const bool flat0 = !loop && i <= 0;
    const bool flat1 = !loop && i + 1 >= long(n) - 1;
    g.d0 = flat0 ? 0.0f : g.span / std::max(t1 - tm, 1e-6f);
    g.d1 = flat1 ? 0.0f : g.span / std::max(tp - g.t0, 1e-6f);
    return g;
}

template <class Key, class Value, class Blend>
Value AnimationClip::Sample(const std::vector<Key>& keys, size_t cycleKeys, float t, Blend blend) const {
    const size_t n0 = keys.size();
    if (n0 == 1) return keys[0].value;
    const size_t n = cycleKeys != 0 ? cycleKeys : CycleKeys(keys);
    if (n == 1) return keys[0].value;
    long i;
    if (!FindSegment(keys, n, t, i)) return keys[size_t(i)].value;
    const SegmentKeys<Value> g = SegmentAt(keys, n, i);
    const float s = SegmentFraction(t, g.t0, g.span);
    switch (interpolation) {
        case KeyInterpolation::Step:
            return *g.p0;
        case KeyInterpolation::Linear:
            return blend(AsVec(*g.p0), AsVec(*g.p1), AsVec(*g.p0), AsVec(*g.p1), s, 0, 0, true);
        case KeyInterpolation::Ease: {
            const float e = s * s * (3.0f - 2.0f * s);
            return blend(AsVec(*g.p0), AsVec(*g.p1), AsVec(*g.p0), AsVec(*g.p1), e, 0, 0, true);
        }
        case KeyInterpolation::Smooth:
            break;
    }
    return blend(AsVec(*g.pm), AsVec(*g.p0), AsVec(*g.p1), AsVec(*g.pp), s, g.d0, g.d1, false);
}

void AnimationClip::PrepareSmoothRotation(BoneCurve& curve) const {
    curve.rotationSegments.clear();
    const size_t n = curve.rotationCycle;
    if (interpolation != KeyInterpolation::Smooth || n < 2) return;
    // Segment i (from -1, before the first key of a looping clip, to n - 1) at index i + 1.
    curve.rotationSegments.reserve(n + 1);
    for (long i = -1; i < long(n); ++i) {
        const SegmentKeys<Quaternion> g = SegmentAt(curve.rotation, n, i);
        RotationSegment seg =
            SmoothRotationSegment(AsVec(*g.pm), AsVec(*g.p0), AsVec(*g.p1), AsVec(*g.pp), g.d0, g.d1);
        seg.t0 = g.t0;
        seg.span = g.span;
        curve.rotationSegments.push_back(seg);
    }
}

Quaternion AnimationClip::SampleRotation(const BoneCurve& curve, float localTime) const {
    if (curve.rotation.empty()) return math::Identity();
    if (curve.rotationSegments.size() == curve.rotationCycle + 1 && curve.rotationCycle >= 2) {
        // Smooth clips: the segment's aligned keys and tangents were worked out on load.
        long i;
        if (!FindSegment(curve.rotation, curve.rotationCycle, localTime, i))
            return curve.rotation[size_t(i)].value;
        const RotationSegment& seg = curve.rotationSegments[size_t(i + 1)];
        return SmoothRotation(seg, SegmentFraction(localTime, seg.t0, seg.span));
    }
    return Sample<RotationKey, Quaternion>(
        curve.rotation, curve.rotationCycle, localTime,
        [](Vector4 a, Vector4 b, Vector4 c, Vector4 d, float s, float d0, float d1, bool linear) {
            if (linear) {
                // Constant angular speed between keys (slerp); only the default smooth mode has
                // to be cheap, and it is.
                const Quaternion qa(a.w, a.x, a.y, a.z), qb(b.w, b.x, b.y, b.z);
                return math::Slerp(qa, glm::dot(qa, qb) < 0 ? -qb : qb, s);
            }
            return SmoothRotation(SmoothRotationSegment(a, b, c, d, d0, d1), s);
        });
}

Vector3 AnimationClip::SamplePosition(const BoneCurve& curve, float localTime) const {
    if (curve.position.empty()) return Vector3(0);
    return Sample<PositionKey, Vector3>(
        curve.position, curve.positionCycle, localTime,
        [](Vector4 a, Vector4 b, Vector4 c, Vector4 d, float s, float d0, float d1, bool linear) {
            return Vector3(Hermite(a, b, c, d, s, d0, d1, linear));
        });
}

}  // namespace engine
