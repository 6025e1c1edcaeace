// Transcendental functions that give the same bits on every platform, for the simulation: game
// logic, physics glue, navigation, animation, the random helpers. The C library's sin, atan2, exp
// and the like are not required to round correctly, and glibc, musl (and so the web build) and
// other C libraries differ in the last bit for some inputs; one such bit in a rotation is enough
// for a recorded run to replay differently on another platform. Rendering, audio and UI may keep
// using <cmath>.
//
// Decisions:
// - Computed in double with only + - * / and sqrt, which IEEE 754 rounds exactly, so the result
//   depends on nothing but the argument. Range reduction by Cody-Waite steps of pi/2 (and ln 2),
//   then fixed polynomials (the classic public-domain ones, accurate to about 1 ulp of double).
//   The float overloads round that double once: within an ulp of float, nearly always the
//   correctly rounded value.
// - The code is built with -ffp-contract=off (set for the whole project): a compiler that fused
//   a*b+c into one FMA on targets that have it would change the bits.
// - Arguments of trigonometric functions are meant to be angles of a few turns; beyond about 1e6
//   radians the result is still the same everywhere but no longer accurate.
// - Special values: NaN in, NaN out; sin/cos of an infinity, log of a negative number, asin/acos
//   outside [-1, 1] and pow of a negative base with a non-integer exponent are NaN.
#pragma once

namespace engine::pmath {

inline constexpr double kPi = 3.14159265358979311600e+00;

double Sin(double x);
double Cos(double x);
void SinCos(double x, double& s, double& c);  // both at once, one range reduction
double Atan(double x);
double Atan2(double y, double x);  // angle of (x, y) in [-pi, pi]
double Asin(double x);
double Acos(double x);
double Exp(double x);
double Log(double x);  // natural logarithm
// exp(y log x) in double, so float accuracy rather than double accuracy; whole exponents up to 64
// by repeated multiplication (exact when the result fits).
double Pow(double x, double y);

inline float Sin(float x) {
    return static_cast<float>(Sin(static_cast<double>(x)));
}
inline float Cos(float x) {
    return static_cast<float>(Cos(static_cast<double>(x)));
}
inline void SinCos(float x, float& s, float& c) {
    double sd = 0, cd = 0;
    SinCos(static_cast<double>(x), sd, cd);
    s = static_cast<float>(sd);
    c = static_cast<float>(cd);
}
inline float Atan(float x) {
    return static_cast<float>(Atan(static_cast<double>(x)));
}
inline float Atan2(float y, float x) {
    return static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float Asin(float x) {
    return static_cast<float>(Asin(static_cast<double>(x)));
}
inline float Acos(float x) {
    return static_cast<float>(Acos(static_cast<double>(x)));
}
inline float Exp(float x) {
    return static_cast<float>(Exp(static_cast<double>(x)));
}
inline float Log(float x) {
    return static_cast<float>(Log(static_cast<double>(x)));
}
inline float Pow(float x, float y) {
    return static_cast<float>(Pow(static_cast<double>(x), static_cast<double>(y)));
}

}  // namespace engine::pmath
