// The fill-ins of engine/core/Compat.h give what the standard library gives: here they are
// compared with the real std::to_chars / std::from_chars.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/core/Compat.h"

namespace {

// The overload follows T: 0.1f prints as "0.1", while the same value widened to double would need
// "0.10000000149011612". to_chars writes no terminating zero, so the string is cut at the returned
// end.
template <typename T>
std::string Std(T value) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    EXPECT_EQ(ec, std::errc());
    return std::string(text, end);
}

// The last argument carries the type as a flag, so a float gets the digits that are shortest for a
// float, as in Std.
template <typename T>
std::string Filled(T value) {
    char text[64];
    const auto [end, ec] =
        engine::compat::FloatToChars(text, text + sizeof text, value, std::is_same_v<T, float>);
    EXPECT_EQ(ec, std::errc());
    return std::string(text, end);
}

TEST(Compat, FloatToCharsMatchesTheStandardLibrary) {
    // Texts are compared, not numbers, so "-0" and "0" count as different. The list includes both
    // zeros, the smallest subnormal, the smallest normal, the largest double and both infinities.
    const double doubles[] = {0.0,
                              -0.0,
                              1.0,
                              -1.5,
                              0.1,
                              0.3,
                              1.0 / 3,
                              100.0,
                              123456789.0,
                              1e15,
                              1e16,
                              1e21,
                              1e22,
                              1.5e300,
                              5e-324,
                              2.2250738585072014e-308,
                              1e-5,
                              0.0001,
                              12345.678,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (const double d : doubles) EXPECT_EQ(Filled(d), Std(d)) << d;
    const float floats[] = {0.1f, 0.02f, 1.0f / 3, 16777216.0f, 3.4028235e38f, 1e-45f, 1e-7f, 250.5f, -7.25f};
    for (const float f : floats) EXPECT_EQ(Filled(f), Std(f)) << f;

    // The fixed seed gives the same sequence in each run, so a failing value comes back.
    std::mt19937_64 random(12345);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = random();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        // This also skips the float check for that draw, not only the double one.
        if (!std::isfinite(d)) continue;
        // ASSERT ends the test at the first mismatch instead of reporting up to 20000, and the
        // printed bits are enough to rebuild the value.
        ASSERT_EQ(Filled(d), Std(d)) << "bits " << bits;
        const auto fbits = static_cast<uint32_t>(bits >> 32);
        float f = 0;
        std::memcpy(&f, &fbits, sizeof f);
        if (std::isfinite(f)) {
            ASSERT_EQ(Filled(f), Std(f)) << "bits " << fbits;
        }
    }

    // "0.125" takes five characters and the buffer has three.
    char small[3];
    EXPECT_EQ(engine::compat::FloatToChars(small, small + sizeof small, 0.125, false).ec,
              std::errc::value_too_large);
}

TEST(Compat, FloatFromCharsMatchesTheStandardLibrary) {
    // Several texts are ones where from_chars is stricter than strtod: leading spaces and "+" are
    // refused, and "0x1p3" reads as 0 and stops at the x. "1e" and "1e+" read as 1 and stop before
    // the e.
    const char* const texts[] = {"0",         "-0",    "1.5", "0.1", "1e10",   "1E-5",  "  1",
                                 "+1",        "",      "-",   "abc", "1.5abc", "0x1p3", "inf",
                                 "-infinity", "1e400", ".5",  "5.",  "1e",     "1e+"};
    for (const char* text : texts) {
        const char* end = text + std::strlen(text);
        double expected = -7, got = -7;
        const auto want = std::from_chars(text, end, expected);
        const auto have = engine::compat::FloatFromChars(text, end, got, false);
        EXPECT_EQ(have.ec, want.ec) << '"' << text << '"';
        // The stop position must agree on failure too, since callers use it to see how much was
        // consumed.
        EXPECT_EQ(have.ptr - text, want.ptr - text) << '"' << text << '"';
        if (want.ec == std::errc()) {
            EXPECT_EQ(got, expected) << '"' << text << '"';
        }
    }
    const char* text = "0.1";
    double viaFloat = 0;
    // Rounding to float gives 0.1f, about 0.1000000015 once widened, which differs from the double
    // nearest to 0.1.
    engine::compat::FloatFromChars(text, text + 3, viaFloat, true);
    EXPECT_EQ(viaFloat, static_cast<double>(0.1f)) << "read as a float, not rounded twice";
}

}  // namespace
