#include "engine/core/Compat.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine::compat {

std::to_chars_result FloatToChars(char* first, char* last, double value, bool isFloat) {
    std::string text;
    if (std::isnan(value)) {
        text = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        text = std::signbit(value) ? "-inf" : "inf";
    } else if (value == 0) {
        text = std::signbit(value) ? "-0" : "0";
    } else {
        // The fewest significant digits that read back as the same value.
        char sci[48];
        for (int digits = 1; digits <= 17; ++digits) {
            std::snprintf(sci, sizeof sci, "%.*e", digits - 1, value);
            const bool same = isFloat ? std::strtof(sci, nullptr) == static_cast<float>(value)
                                      : std::strtod(sci, nullptr) == value;
            if (same) break;
        }
        const std::string s = sci;  // [-]d[.ddd]e(+|-)XX
        const bool negative = s[0] == '-';
        const size_t e = s.find('e');
        std::string mantissa;
        for (size_t i = negative ? 1 : 0; i < e; ++i)
            if (s[i] != '.') mantissa += s[i];
        const int exponent = std::atoi(s.c_str() + e + 1);
        const std::string sign = negative ? "-" : "";

        // Appended piece by piece: GCC 12 sees an overlapping copy in "." + string (a false report).
        std::string scientific = sign;
        scientific += mantissa[0];
        if (mantissa.size() > 1) scientific.append(1, '.').append(mantissa, 1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        scientific += exp;

        std::string fixed = sign;
        if (exponent >= 0) {
            const size_t whole = static_cast<size_t>(exponent) + 1;
            if (mantissa.size() <= whole) {
                // A whole number: the standard form spells its exact value, not the shortest
                // digits padded with zeros (the lengths are the same).
                char exact[400];
                std::snprintf(exact, sizeof exact, "%.0f", std::fabs(value));
                fixed += exact;
            } else {
                fixed.append(mantissa, 0, whole).append(1, '.').append(mantissa, whole);
            }
        } else {
            fixed.append("0.").append(static_cast<size_t>(-exponent - 1), '0').append(mantissa);
        }
        text = fixed.size() <= scientific.size() ? fixed : scientific;
    }
    if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::copy(text.begin(), text.end(), first);  // no terminator: the caller's buffer holds the text alone
    return {first + text.size(), std::errc()};
}

std::from_chars_result FloatFromChars(const char* first, const char* last, double& value, bool isFloat) {
    if (first == last || *first == '+' || std::isspace(static_cast<unsigned char>(*first)))
        return {first, std::errc::invalid_argument};
    std::string text(first, last);
    // The general format reads no hexadecimal prefix: "0x1p3" is 0 followed by "x1p3".
    const size_t start = text[0] == '-' ? 1 : 0;
    if (text.size() > start + 1 && text[start] == '0' && (text[start + 1] == 'x' || text[start + 1] == 'X'))
        text.resize(start + 1);
    errno = 0;
    char* end = nullptr;
    const double parsed = isFloat ? std::strtof(text.c_str(), &end) : std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
    value = parsed;
    return {ptr, std::errc()};
}

}  // namespace engine::compat
