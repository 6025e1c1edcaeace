// Math types of the engine: GLM vectors, quaternions and matrices under engine names, and the few
// helpers game code needs (angles in degrees, ease curves, clamps). Positions are metres, angles
// degrees at API boundaries and radians inside GLM. The coordinate frame is right-handed, +Y up,
// and an object's "forward" is +Z (so a character faces along its local +Z).
#pragma once

#define GLM_FORCE_XYZW_ONLY
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/PortableMath.h"

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;  // glm::quat(w, x, y, z); identity is Quaternion(1, 0, 0, 0)
using Matrix4 = glm::mat4;

// Linear RGBA colour, components 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    friend constexpr bool operator==(const Color&, const Color&) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

inline constexpr Vector3 kUp{0, 1, 0};
inline constexpr Vector3 kForward{0, 0, 1};
inline constexpr Vector3 kRight{1, 0, 0};

inline Quaternion Identity() {
    return Quaternion(1, 0, 0, 0);
}

// The rotations below take their sines from pmath, not from the C library (see PortableMath.h):
// they place and turn simulated things, so they must come out the same on every platform.

// Rotation by `radians` about the unit vector `axis`.
inline Quaternion AngleAxisRadians(float radians, const Vector3& axis) {
    float s = 0, c = 1;
    pmath::SinCos(radians * 0.5f, s, c);
    return Quaternion(c, axis * s);
}
// Rotation from Euler angles in degrees, applied Z, then X, then Y (yaw last), as scene files state them.
inline Quaternion Euler(const Vector3& degrees) {
    const Vector3 r = degrees * kDeg2Rad;
    return AngleAxisRadians(r.y, kUp) * AngleAxisRadians(r.x, kRight) * AngleAxisRadians(r.z, kForward);
}
inline Quaternion AngleAxis(float degrees, const Vector3& axis) {
    return AngleAxisRadians(degrees * kDeg2Rad, glm::normalize(axis));
}
// Spherical interpolation from a to b (t in [0, 1]) along the shorter arc; close rotations are
// blended linearly. The same steps as glm::slerp.
inline Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion z = b;
    float cosTheta = glm::dot(a, b);
    if (cosTheta < 0) {
        z = -b;
        cosTheta = -cosTheta;
    }
    if (cosTheta > 1.0f - glm::epsilon<float>())
        return Quaternion(glm::mix(a.w, z.w, t), glm::mix(a.x, z.x, t), glm::mix(a.y, z.y, t),
                          glm::mix(a.z, z.z, t));
    const float angle = pmath::Acos(cosTheta);
    return (pmath::Sin((1.0f - t) * angle) * a + pmath::Sin(t * angle) * z) / pmath::Sin(angle);
}
// Rotation whose +Z looks along `forward` with +Y as close to `up` as possible.
inline Quaternion LookRotation(const Vector3& forward, const Vector3& up = kUp) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return Identity();
    return glm::quatLookAtLH(forward / len, up);
}

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
inline float EaseOutCubic(float t) {
    t = Clamp01(t) - 1.0f;
    return t * t * t + 1.0f;
}
inline float EaseInCubic(float t) {
    t = Clamp01(t);
    return t * t * t;
}

}  // namespace math
}  // namespace engine
