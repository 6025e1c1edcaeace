// The portable transcendental functions: the same bits as stored here on every platform (the
// table was computed once; every float entry is also the correctly rounded value), accurate
// against the long double library over a grid, and the C library's answers for special values.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/PortableMath.h"

namespace engine {
namespace {

// Float arguments select the float overloads. For atan2 the first argument is the ordinate, so x
// here is what mathematics calls y. An unknown name is reported as a failure, so a typing slip in
// a table cannot pass as a result of 0.
float Call(const std::string& f, float x, float y) {
    if (f == "sin") return pmath::Sin(x);
    if (f == "cos") return pmath::Cos(x);
    if (f == "atan2") return pmath::Atan2(x, y);
    if (f == "asin") return pmath::Asin(x);
    if (f == "acos") return pmath::Acos(x);
    if (f == "exp") return pmath::Exp(x);
    if (f == "log") return pmath::Log(x);
    if (f == "pow") return pmath::Pow(x, y);
    ADD_FAILURE() << "no function " << f;
    return 0;
}

// Distance in units in the last place between two floats of one sign.
int64_t UlpsApart(float a, float b) {
    // Neighbouring floats of one sign have neighbouring bit patterns: 1.0f is 0x3f800000 and the
    // next float up is 0x3f800001, so they are 1 apart. The subtraction is done in 64 bits because
    // patterns of opposite sign can differ by more than an int32_t holds; +0 and -0 come out
    // 2147483648 apart.
    return std::abs(int64_t{std::bit_cast<int32_t>(a)} - int64_t{std::bit_cast<int32_t>(b)});
}

TEST(PortableMath, GivesTheStoredBits) {
    struct Case {
        const char* f;
        float x, y;
        uint32_t bits;
    };
    // Hexadecimal literals give each input exactly, with no decimal rounding. Functions of one
    // argument ignore y. The hard rows are those near a zero of the function: 0x1.921fb6p+1f is
    // the float nearest to pi and lies about 8.74e-8 above it, so its sine is that small distance,
    // negated, and an imprecise reduction by pi would lose most of its digits.
    const Case floats[] = {
        {"sin", 0x1p-1f, 0x0p+0f, 0x3ef57744u},             // 0.47942555
        {"sin", -0x1.4p+0f, 0x0p+0f, 0xbf72f0a8u},          // -0.948984623
        {"sin", 0x1.921fb6p+1f, 0x0p+0f, 0xb3bbbd2eu},      // -8.74227766e-08
        {"sin", 0x1.9p+6f, 0x0p+0f, 0xbf01a12eu},           // -0.506365657
        {"sin", 0x1.4f8b58p-17f, 0x0p+0f, 0x3727c5acu},     // 9.99999975e-06
        {"sin", 0x1.921fb6p-1f, 0x0p+0f, 0x3f3504f3u},      // 0.707106769
        {"sin", 0x1.f42p+10f, 0x0p+0f, 0x3f23d827u},        // 0.640016973
        {"cos", 0x1p-1f, 0x0p+0f, 0x3f60a940u},             // 0.87758255
        {"cos", -0x1.4p+1f, 0x0p+0f, 0xbf4d17bfu},          // -0.801143587
        {"cos", 0x1.921fb6p+0f, 0x0p+0f, 0xb33bbd2eu},      // -4.37113883e-08
        {"cos", 0x1.921fb6p-1f, 0x0p+0f, 0x3f3504f3u},      // 0.707106769
        {"cos", -0x1.36ccccp+6f, 0x0p+0f, 0xbf2ae7a8u},     // -0.667597294
        {"atan2", 0x1p+0f, -0x1p+0f, 0x4016cbe4u},          // 2.3561945
        {"atan2", -0x1.8p+1f, 0x1p-2f, 0xbfbe6b7bu},        // -1.48765504
        {"atan2", 0x1.0624dep-10f, 0x1p+1f, 0x3a03126eu},   // 0.000499999966
        {"atan2", -0x1p-1f, -0x1.bb67aep-1f, 0xc0278d36u},  // -2.61799383
        {"asin", 0x1.333334p-2f, 0x0p+0f, 0x3e9c00adu},     // 0.304692656
        {"asin", -0x1.ff7ceep-1f, 0x0p+0f, 0xbfc35650u},    // -1.52607155
        {"acos", 0x1.fff2e4p-1f, 0x0p+0f, 0x3c67b9d5u},     // 0.0141434269
        {"acos", -0x1.99999ap-3f, 0x0p+0f, 0x3fe2d5f3u},    // 1.77215421
        {"acos", 0x1.6a09e6p-1f, 0x0p+0f, 0x3f490fdbu},     // 0.785398185
        {"exp", 0x1p+0f, 0x0p+0f, 0x402df854u},             // 2.71828175
        {"exp", -0x1.5p+3f, 0x0p+0f, 0x37e6fe13u},          // 2.75364491e-05
        {"exp", 0x1.44p+4f, 0x0p+0f, 0x4e1486bbu},          // 622964416
        {"log", 0x1p+1f, 0x0p+0f, 0x3f317218u},             // 0.693147182
        {"log", 0x1.b7cdfep-34f, 0x0p+0f, 0xc1b834f1u},     // -23.0258503
        {"log", 0x1.81cd6cp+13f, 0x0p+0f, 0x4116bcabu},     // 9.42106152
        {"pow", 0x1p+1f, 0x1p-1f, 0x3fb504f3u},             // 1.41421354
        {"pow", 0x1.4p+3f, -0x1.4p+1f, 0x3b4f3e37u},        // 0.00316227763
        {"pow", -0x1.8p+1f, 0x1.8p+1f, 0xc1d80000u},        // -27
        {"pow", 0x1.8p-1f, 0x1.dp+2f, 0x3dfe6773u},         // 0.124220751
    };
    // Bits are compared instead of values, so a result one step off, or a zero of the wrong sign,
    // fails.
    for (const Case& c : floats)
        EXPECT_EQ(std::bit_cast<uint32_t>(Call(c.f, c.x, c.y)), c.bits)
            << c.f << "(" << c.x << ", " << c.y << ") = " << Call(c.f, c.x, c.y);

    struct DoubleCase {
        const char* f;
        double x;
        uint64_t bits;
    };
    // Double arguments select the double overloads, whose results are checked to all 64 bits.
    const DoubleCase doubles[] = {
        {"sin", 0x1.999999999999ap-4, 0x3fb98eaecb8bcb2cull},
        {"sin", 0x1p+0, 0x3feaed548f090ceeull},
        {"sin", 0x1.4p+1, 0x3fe326af0dcfcab0ull},
        {"sin", -0x1.cp+2, 0xbfe50608c26d0a08ull},
        {"sin", 0x1.f4p+9, 0x3fea75cc150a206cull},
        {"atan", 0x1.999999999999ap-4, 0x3fb983e282e2cc4dull},
        {"atan", 0x1p+0, 0x3fe921fb54442d18ull},
        {"atan", 0x1.4p+1, 0x3ff30b6d796a4da8ull},
        {"atan", -0x1.cp+2, 0xbff6dcc57bb565fdull},
        {"atan", 0x1.f4p+9, 0x3ff91de2c0e658bdull},
    };
    for (const DoubleCase& c : doubles) {
        // Any name other than "sin" goes to Atan, so a row for another function needs a branch
        // here.
        const double r = std::string(c.f) == "sin" ? pmath::Sin(c.x) : pmath::Atan(c.x);
        EXPECT_EQ(std::bit_cast<uint64_t>(r), c.bits) << c.f << "(" << c.x << ") = " << r;
    }
}

TEST(PortableMath, FloatResultsAreWithinAnUlpOfTheLongDoubleLibrary) {
    struct Range {
        const char* f;
        float lo, hi;
        long double (*reference)(long double);
    };
    // The exp range keeps results among the normal floats: e^80 is about 5.5e34 and e^-80 about
    // 1.8e-35. The log range starts above zero, where the result is finite.
    const Range ranges[] = {
        {"sin", -40, 40, sinl}, {"cos", -40, 40, cosl}, {"asin", -1, 1, asinl},
        {"acos", -1, 1, acosl}, {"exp", -80, 80, expl}, {"log", 1e-6f, 1e6f, logl},
    };
    for (const Range& r : ranges) {
        int64_t worst = 0;
        float worstAt = 0;
        // 20001 evenly spaced points, both ends included; for sin and cos the step is 80 / 20000 =
        // 0.004.
        for (int i = 0; i <= 20000; ++i) {
            const float x = r.lo + (r.hi - r.lo) * static_cast<float>(i) / 20000.0f;
            // The float x widens exactly, and the reference is rounded to float just once, at the
            // end, so its own error hardly counts.
            const float want = static_cast<float>(r.reference(x));
            // An expected zero is handled apart, because the bit distance between the two zeros is
            // huge. A zero of either sign counts as 0 and any other result as 1.
            const int64_t ulps =
                want == 0 ? (Call(r.f, x, 0) == 0 ? 0 : 1) : UlpsApart(Call(r.f, x, 0), want);
            // Only the worst point is kept, so a bad function gives one message with the place to
            // look, not thousands.
            if (ulps > worst) {
                worst = ulps;
                worstAt = x;
            }
        }
        EXPECT_LE(worst, 1) << r.f << " at " << worstAt;
    }
    for (int i = -50; i <= 50; ++i)
        for (int j = -50; j <= 50; ++j) {
            // Stepping both through negative, zero and positive values covers all four quadrants
            // and the axes, with y up to 18.5 and x up to 14.5 in size.
            const float y = 0.37f * static_cast<float>(i), x = 0.29f * static_cast<float>(j);
            if (x == 0 && y == 0) continue;
            EXPECT_LE(UlpsApart(pmath::Atan2(y, x), static_cast<float>(atan2l(y, x))), 1) << y << ", " << x;
        }
    // The bases are positive, so fractional exponents are defined, and the results stay among the
    // normal floats; the largest is 123^9, about 6.4e18.
    for (float x : {0.05f, 0.5f, 1.5f, 2.0f, 10.0f, 123.0f})
        for (float y : {-7.5f, -1.0f, 0.5f, 2.0f, 3.3f, 9.0f})
            EXPECT_LE(UlpsApart(pmath::Pow(x, y), static_cast<float>(powl(x, y))), 1) << x << "^" << y;
}

TEST(PortableMath, SpecialValuesAsTheCLibraryGivesThem) {
    const double inf = std::numeric_limits<double>::infinity();
    // NaN is unequal to everything, itself included, so these cases cannot go in the table of
    // pairs below.
    EXPECT_TRUE(std::isnan(pmath::Sin(inf)));
    EXPECT_TRUE(std::isnan(pmath::Cos(-inf)));
    EXPECT_TRUE(std::isnan(pmath::Sin(std::nan(""))));
    EXPECT_TRUE(std::isnan(pmath::Acos(1.0000001)));
    EXPECT_TRUE(std::isnan(pmath::Asin(-2.0)));
    EXPECT_TRUE(std::isnan(pmath::Log(-1.0)));
    EXPECT_TRUE(std::isnan(pmath::Pow(-2.0, 0.5)));
    // -0.0 == 0.0 is true, so only the sign bit shows that the sign was kept.
    EXPECT_TRUE(std::signbit(pmath::Sin(-0.0)));
    // Each pair is the result and the value wanted, taken from the C library or written out.
    // Exp(710) overflows because the largest double is about e^709.78. Exp(-746) gives 0 because
    // it is less than half the smallest subnormal, which is about e^-744.4. Pow with exponent 0 is
    // 1 even for a NaN base.
    const double pairs[][2] = {
        {pmath::Atan2(0.0, -1.0), std::atan2(0.0, -1.0)},
        {pmath::Atan2(-0.0, -1.0), std::atan2(-0.0, -1.0)},
        {pmath::Atan2(-0.0, 1.0), std::atan2(-0.0, 1.0)},
        {pmath::Atan2(1.0, 0.0), std::atan2(1.0, 0.0)},
        {pmath::Atan2(-inf, inf), std::atan2(-inf, inf)},
        {pmath::Atan2(1.0, -inf), std::atan2(1.0, -inf)},
        {pmath::Acos(-1.0), std::acos(-1.0)},
        {pmath::Acos(1.0), 0.0},
        {pmath::Exp(0.0), 1.0},
        {pmath::Exp(710.0), inf},
        {pmath::Exp(-746.0), 0.0},
        {pmath::Exp(-inf), 0.0},
        {pmath::Log(0.0), -inf},
        {pmath::Log(1.0), 0.0},
        {pmath::Log(inf), inf},
        {pmath::Pow(0.0, -1.0), inf},
        {pmath::Pow(-2.0, 3.0), -8.0},
        {pmath::Pow(std::nan(""), 0.0), 1.0},
        {pmath::Pow(2.0, 10.0), 1024.0},
        {pmath::Pow(0.5, inf), 0.0},
    };
    for (size_t i = 0; i < std::size(pairs); ++i) {
        EXPECT_EQ(pairs[i][0], pairs[i][1]) << "case " << i;
        // The comparison above accepts either zero, so the sign is checked too; this matters for
        // Atan2(-0.0, 1.0), which must give -0.
        EXPECT_EQ(std::signbit(pairs[i][0]), std::signbit(pairs[i][1])) << "case " << i;
    }
}

// The rotations built from them: Euler angles, turns about an axis and slerp keep glm's meaning.
TEST(PortableMath, RotationHelpersAgreeWithGlm) {
    const Vector3 eulers[] = {{0, 0, 0}, {30, 45, 60}, {-90, 180, 10}, {89.5f, -270, 0}, {12.5f, 0, -170}};
    for (const Vector3& e : eulers) {
        const Vector3 r = e * math::kDeg2Rad;
        // The rightmost factor acts first: the turn about forward (z), then right (x), then up
        // (y). Another order gives other rotations as soon as two angles are nonzero.
        const Quaternion want = glm::angleAxis(r.y, math::kUp) * glm::angleAxis(r.x, math::kRight) *
                                glm::angleAxis(r.z, math::kForward);
        const Quaternion got = math::Euler(e);
        // 2e-7 is less than two float steps near 1. Components are compared directly, so the
        // negated quaternion fails although it is the same rotation.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 2e-7f) << e.x << " " << e.y << " " << e.z;
    }
    const Quaternion a = math::Euler({10, 20, 30}), b = math::Euler({-40, 100, 5});
    // Both ends are included, where the blend has to return a and b themselves within the
    // tolerance.
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        const Quaternion want = glm::slerp(a, b, t), got = math::Slerp(a, b, t);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << t;
    }
    const Quaternion near = math::Euler({10, 20.001f, 30});  // close enough for the linear blend
    // The two differ by 0.001 degrees, so the cosine between them rounds to 1 in float and the
    // usual division by the sine would be unreliable. On so short an arc the midpoint equals the
    // plain average far within the tolerance.
    const Quaternion blended = math::Slerp(a, near, 0.5f);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(blended[i], 0.5f * (a[i] + near[i]), 1e-7f);
}

// Rotations placed in scenes, aimed with and animated give the same bits everywhere too. These
// inputs are ones where glibc's sinf/acosf (under glm::angleAxis and glm::slerp) round differently.
TEST(PortableMath, RotationHelpersGiveTheStoredBits) {
    // Components are picked by name, so the stored arrays, in the order w, x, y, z, do not depend
    // on how glm lays out a quaternion in memory.
    auto bits = [](const Quaternion& q) {
        return std::array<uint32_t, 4>{std::bit_cast<uint32_t>(q.w), std::bit_cast<uint32_t>(q.x),
                                       std::bit_cast<uint32_t>(q.y), std::bit_cast<uint32_t>(q.z)};
    };
    using Bits = std::array<uint32_t, 4>;
    // The angles are in degrees and exact to the bit, here about 8.54, 12.2 and 3.66; typing the
    // rounded decimals could pick other inputs.
    EXPECT_EQ(bits(math::Euler({0x1.1147aep+3f, 0x1.866666p+3f, 0x1.d47ae2p+1f})),
              (Bits{0x3f7dc777u, 0x3d9e7a13u, 0x3dd41273u, 0x3cc29e4au}));
    EXPECT_EQ(bits(math::Euler({0x1.dd1ebap+3f, 0x1.54cccep+4f, 0x1.98f5c6p+2f})),
              (Bits{0x3f796affu, 0x3e0cd3ffu, 0x3e341364u, 0x3cf8caaeu}));
    const Quaternion a = math::Euler({10, 20, 30});
    // This call and the next differ only in the first angle, about -39.85 and -39.6 degrees, and
    // each has its own stored bits.
    EXPECT_EQ(bits(math::Slerp(a, math::Euler({-0x1.3eccccp+5f, 100, 5}), 0.37f)),
              (Bits{0x3f609efeu, 0x3c210c2du, 0x3ec8a293u, 0x3e8d9548u}));
    EXPECT_EQ(bits(math::Slerp(a, math::Euler({-0x1.3cccccp+5f, 100, 5}), 0.37f)),
              (Bits{0x3f60a77cu, 0x3c29f88fu, 0x3ec8b754u, 0x3e8d3f3du}));
}

}  // namespace
}  // namespace engine
