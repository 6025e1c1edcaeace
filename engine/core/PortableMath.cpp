/*
 * Computes the elementary functions in software, so that results do not depend on the platform's C
 * library. The shared pattern is to settle special values first, reduce the argument to a small
 * interval, evaluate a polynomial there and undo the reduction. Sin and Cos go through SinCos,
 * Asin and Acos through Atan2 and Atan, and Pow through Exp and Log unless the exponent is a small
 * whole number. The order of operations is part of the result: regrouping an expression or fusing
 * a multiply with an add can change the last bits.
 */
#include "engine/core/PortableMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Only exact operations below: + - * / sqrt, comparisons, floor, fabs, copysign, fmod and bit
// moves, all of which IEEE 754 (and every C library) defines to the bit.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace engine::pmath {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Copied with memcpy because reading a double through an integer pointer is undefined behaviour.
uint64_t Bits(double x) {
    uint64_t u = 0;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
double FromBits(uint64_t u) {
    double x = 0;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

// 2^k for -1022 <= k <= 1023, built from its bits.
double Pow2(int k) {
    // The exponent field is biased by 1023 and sits above 52 mantissa bits: k = 0 stores 1023,
    // which is 1.0. Outside the stated range the field would no longer encode a normal number.
    return FromBits(static_cast<uint64_t>(k + 1023) << 52);
}

// sin and cos on [-pi/4, pi/4].
double KernelSin(double x) {
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double v = z * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    return x + v * (S1 + z * r);
}
double KernelCos(double x) {
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const double z = x * x;
    const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    // 1 - hz is rounded when stored in w; (1.0 - w) - hz recovers the lost part and adds it back
    // with the small terms.
    return w + (((1.0 - w) - hz) + z * r);
}

// x = n * pi/2 + r with |r| <= about pi/4; returns n mod 4 (0..3). pi/2 is split into three
// parts of 33 bits, so n * part is exact for |n| < 2^20 and r keeps its accuracy there.
int ReducePiOver2(double x, double& r) {
    constexpr double kTwoOverPi = 6.36619772367581382433e-01;
    constexpr double P1 = 1.57079632673412561417e+00, P2 = 6.07710050630396597660e-11,
                     P3 = 2.02226624871116645580e-21;
    if (std::fabs(x) <= 7.85398163397448278999e-01) {  // pi/4
        r = x;
        return 0;
    }
    // Nearest whole number of quarter turns: x = 2 gives floor(1.27 + 0.5) = 1, leaving r =
    // 0.4292.
    const double n = std::floor(x * kTwoOverPi + 0.5);
    // Subtracted from the largest part to the smallest, so that the cancellation in the first step
    // does not eat the low digits of r.
    r = ((x - n * P1) - n * P2) - n * P3;
    const int q = static_cast<int>(std::fmod(n, 4.0));  // exact, in -3..3
    // Makes negative remainders positive: n = -1 gives 3, the same quadrant.
    return (q + 4) & 3;
}

}  // namespace

void SinCos(double x, double& s, double& c) {
    // Must come before the reduction, which would convert a NaN to int.
    if (!std::isfinite(x)) {
        s = c = kNaN;
        return;
    }
    if (std::fabs(x) < 7.450580596923828125e-9) {  // 2^-27: sin x rounds to x (keeping -0), cos x to 1
        s = x;
        c = 1.0;
        return;
    }
    double r = 0;
    const int q = ReducePiOver2(x, r);
    const double sr = KernelSin(r), cr = KernelCos(r);
    // Each quarter turn swaps sine and cosine and flips one sign. For x = 2, q is 1, so sin 2 =
    // cos 0.4292 = 0.909 and cos 2 = -sin 0.4292 = -0.416.
    switch (q) {
        case 0:
            s = sr;
            c = cr;
            break;
        case 1:
            s = cr;
            c = -sr;
            break;
        case 2:
            s = -sr;
            c = -cr;
            break;
        default:
            s = -cr;
            c = sr;
            break;
    }
}

double Sin(double x) {
    double s = 0, c = 0;
    SinCos(x, s, c);
    return s;
}

double Cos(double x) {
    double s = 0, c = 0;
    SinCos(x, s, c);
    return c;
}

double Atan(double x) {
    // Arctangents of the reduction points 0.5, 1, 1.5 and infinity, indexed by id; kLo holds what
    // rounding dropped from kHi.
    static constexpr double kHi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                                     9.82793723247329054082e-01, 1.57079632679489655800e+00};
    static constexpr double kLo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                                     1.39033110312309984516e-17, 6.12323399573676603587e-17};
    static constexpr double T[] = {
        3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
        -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
        6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
        -3.65315727442169155270e-02, 1.62858201153657823623e-02};
    if (std::isnan(x)) return x;
    double a = std::fabs(x);
    // Here 1/a is too small to move the result off pi/2; infinity ends here too.
    if (a >= 7.3786976294838206464e19) return std::copysign(kHi[3] + kLo[3], x);  // 2^66
    int id = -1;
    if (a < 0.4375) {
        if (a < 7.450580596923828125e-9) return x;  // 2^-27: atan(x) rounds to x
    } else if (a < 1.1875) {
        if (a < 0.6875) {
            id = 0;
            a = (2.0 * a - 1.0) / (2.0 + a);
        } else {
            id = 1;
            a = (a - 1.0) / (a + 1.0);
        }
    } else if (a < 2.4375) {
        id = 2;
        // Uses atan(a) = atan(c) + atan((a - c) / (1 + c * a)), here with c = 1.5. For a = 2 the
        // new a is 0.5 / 4 = 0.125, and 0.9828 + 0.1244 = 1.1071.
        a = (a - 1.5) / (1.0 + 1.5 * a);
    } else {
        id = 3;
        a = -1.0 / a;
    }
    const double z = a * a;
    const double w = z * z;
    const double s1 = z * (T[0] + w * (T[2] + w * (T[4] + w * (T[6] + w * (T[8] + w * T[10])))));
    const double s2 = w * (T[1] + w * (T[3] + w * (T[5] + w * (T[7] + w * T[9]))));
    // Unreduced case: x still carries its sign, while the reduced cases worked on |x| and restore
    // it at the end.
    if (id < 0) return x - x * (s1 + s2);
    const double r = kHi[id] - ((a * (s1 + s2) - kLo[id]) - a);
    return std::copysign(r, x);
}

double Atan2(double y, double x) {
    constexpr double kPiLo = 1.2246467991473531772e-16;  // pi - kPi
    if (std::isnan(x) || std::isnan(y)) return x + y;
    // The sign bit is tested rather than x < 0, so that x = -0 also gives pi; y keeps its own zero
    // sign.
    if (y == 0) return std::signbit(x) ? std::copysign(kPi, y) : y;
    if (x == 0) return std::copysign(0.5 * kPi, y);
    if (std::isinf(x)) {
        if (std::isinf(y)) return std::copysign(x > 0 ? 0.25 * kPi : 0.75 * kPi, y);
        return x > 0 ? std::copysign(0.0, y) : std::copysign(kPi, y);
    }
    if (std::isinf(y)) return std::copysign(0.5 * kPi, y);
    // The quotient may overflow to infinity or underflow to 0; Atan takes both.
    const double a = Atan(std::fabs(y / x));
    // For x < 0 the angle is mirrored about the vertical axis: y = 1, x = -1 gives a = pi/4 and
    // the result 3 pi/4.
    return std::copysign(x > 0 ? a : kPi - (a - kPiLo), y);
}

double Asin(double x) {
    // Written as a negated comparison so that NaN is caught as well.
    if (!(std::fabs(x) <= 1.0)) return kNaN;
    // The product form keeps digits that 1 - x * x would lose near |x| = 1. At exactly 1 or -1 the
    // root is 0 and Atan2 returns plus or minus pi/2.
    return Atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double Acos(double x) {
    if (!(std::fabs(x) <= 1.0)) return kNaN;
    return Atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

double Exp(double x) {
    constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10,
                     kInvLn2 = 1.44269504088896338700e+00;
    constexpr double P1 = 1.66666666666666019037e-01, P2 = -2.77777777770155933842e-03,
                     P3 = 6.61375632143793436117e-05, P4 = -1.65339022054652515390e-06,
                     P5 = 4.13813679705723846039e-08;
    if (std::isnan(x)) return x;
    // These two limits also take the infinities and keep k small enough for the scaling at the
    // end.
    if (x > 7.09782712893383973096e+02) return kInf;
    if (x < -7.45133219101941108420e+02) return 0.0;
    if (std::fabs(x) < 3.7252902984e-09) return 1.0 + x;  // 2^-28
    // Splits x into k * ln 2 + r with |r| about 0.35 at most. For x = 1, k = 1 and r = 0.307, so y
    // = 1.359 and the result is 2 * y = 2.718.
    const double kd = std::floor(x * kInvLn2 + 0.5);
    const int k = static_cast<int>(kd);  // -1075..1024
    // ln 2 is split in two so that kd * kLn2Hi is exact; the small remainder is carried separately
    // in lo.
    const double hi = x - kd * kLn2Hi;
    const double lo = kd * kLn2Lo;
    const double r = hi - lo;
    const double t = r * r;
    const double c = r - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
    const double y = 1.0 - ((lo - (r * c) / (2.0 - c)) - hi);
    // y * 2^k in two exact steps (the second rounds once when the result is subnormal).
    if (k > 1023) return y * Pow2(1023) * Pow2(k - 1023);
    // Pow2 cannot build 2^-1075 directly, so k = -1075 becomes the factors 2^-1022 and 2^-53.
    if (k < -1022) return y * Pow2(-1022) * Pow2(k + 1022);
    return y * Pow2(k);
}

double Log(double x) {
    constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
    constexpr double L1 = 6.666666666666735130e-01, L2 = 3.999999999940941908e-01,
                     L3 = 2.857142874366239149e-01, L4 = 2.222219843214978396e-01,
                     L5 = 1.818357216161805012e-01, L6 = 1.531383769920937332e-01,
                     L7 = 1.479819860511658591e-01;
    if (std::isnan(x)) return x;
    if (x == 0) return -kInf;
    if (x < 0) return kNaN;
    if (std::isinf(x)) return x;
    int k = 0;
    uint64_t u = Bits(x);
    // Only positive finite x gets here, so the sign bit is clear and the shift leaves the exponent
    // field alone.
    if ((u >> 52) == 0) {            // subnormal: scale into the normal range
        x *= 1.8014398509481984e16;  // 2^54
        u = Bits(x);
        k -= 54;
    }
    // x = 2^k * m with m in [sqrt(2)/2, sqrt(2)).
    uint32_t hx = static_cast<uint32_t>(u >> 32);
    // The offset makes a mantissa of about sqrt(2) or more carry into the exponent. For x = 3 = 2
    // * 1.5 this gives k = 2 and m = 0.75, keeping m near 1.
    hx += 0x3ff00000 - 0x3fe6a09e;
    k += static_cast<int>(hx >> 20) - 0x3ff;
    hx = (hx & 0x000fffff) + 0x3fe6a09e;
    const double m = FromBits((static_cast<uint64_t>(hx) << 32) | (u & 0xffffffffull));
    const double f = m - 1.0;
    const double hfsq = 0.5 * f * f;
    const double s = f / (2.0 + f);
    const double z = s * s;
    const double w = z * z;
    const double t1 = w * (L2 + w * (L4 + w * L6));
    const double t2 = z * (L1 + w * (L3 + w * (L5 + w * L7)));
    const double r = t2 + t1;
    const double dk = k;
    // Summed from small terms to large, with dk * kLn2Hi last, so the corrections are not rounded
    // away early.
    return s * (hfsq + r) + dk * kLn2Lo - hfsq + f + dk * kLn2Hi;
}

double Pow(double x, double y) {
    // Comes before the NaN test: Pow(NaN, 0) and Pow(1, NaN) are both 1.
    if (y == 0 || x == 1) return 1.0;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const bool integer = std::floor(y) == y;
    // From 2^53 on every double is an even whole number; the bound also keeps an infinite y out of
    // fmod.
    const bool odd = integer && std::fabs(y) < 9007199254740992.0 && std::fmod(y, 2.0) != 0;  // 2^53
    if (x == 0) {
        // A zero base keeps its sign only for odd y: Pow(-0, 3) is -0 and Pow(-0, -3) is
        // -infinity.
        const double r = y > 0 ? 0.0 : kInf;
        return odd ? std::copysign(r, x) : r;
    }
    if (x < 0 && !integer) return kNaN;
    double r = 0;
    if (integer && std::fabs(y) <= 64) {
        // Small whole exponents by squaring: exact whenever the result fits in a double.
        double base = std::fabs(x);
        r = 1.0;
        // Each set bit of n multiplies in the current square: n = 5 (binary 101) takes base and
        // base^4.
        for (int n = static_cast<int>(std::fabs(y)); n != 0; n >>= 1) {
            if (n & 1) r *= base;
            base *= base;
        }
        if (y < 0) r = 1.0 / r;
    } else {
        r = Exp(y * Log(std::fabs(x)));
    }
    // The work above used |x|; an odd exponent brings the sign back, so Pow(-2, 3) turns 8 into
    // -8.
    return x < 0 && odd ? -r : r;
}

}  // namespace engine::pmath
