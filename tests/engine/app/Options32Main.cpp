// The whole-number option parser built for a 32-bit target (-m32), where `long` and size_t are
// 32 bits wide as on wasm32 and 32-bit ARM. Plain main: no 32-bit GoogleTest is installed.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/app/Options.h"

// With a 64-bit long the table could pass even for a parser that stores the number in a long, so a
// build without -m32 is stopped here.
static_assert(sizeof(long) == 4 && sizeof(void*) == 4, "build this program with -m32");

int main() {
    struct Case {
        const char* text;
        int64_t min, max;
        std::optional<int64_t> value;  // nullopt: refused
    };
    // The rows sit on both sides of each limit: 4294967295 is accepted and 4294967296 refused,
    // then 2^40 (1099511627776) accepted and 2^40 + 1 refused.
    const Case cases[] = {
        {"0", 0, UINT32_MAX, 0},
        {"4294967295", 0, UINT32_MAX, 4294967295},
        {"-1", 0, UINT32_MAX, std::nullopt},
        {"4294967296", 0, UINT32_MAX, std::nullopt},
        {"abc", 0, UINT32_MAX, std::nullopt},
        {"", 0, UINT32_MAX, std::nullopt},
        {"1099511627776", 1, int64_t{1} << 40, int64_t{1} << 40},
        {"1099511627777", 1, int64_t{1} << 40, std::nullopt},
    };
    int failures = 0;
    for (const Case& c : cases) {
        // -7 lies outside both ranges in the table, so a parser that reports success without
        // storing a number fails the comparison.
        int64_t out = -7;
        const std::optional<std::string> error = engine::Options::ParseInt(c.text, c.min, c.max, out);
        // An accepted case needs no error and the exact number; a refused one needs the whole
        // message, character for character.
        const bool ok = c.value ? !error && out == *c.value
                                : error && *error == "expected a whole number from " + std::to_string(c.min) +
                                                         " to " + std::to_string(c.max) + ", got \"" +
                                                         c.text + "\"";
        if (!ok) {
            ++failures;
            std::printf("\"%s\" in [%lld, %lld]: %s\n", c.text, static_cast<long long>(c.min),
                        static_cast<long long>(c.max), error ? error->c_str() : std::to_string(out).c_str());
        }
    }
    std::printf("%d of %zu cases wrong\n", failures, sizeof cases / sizeof cases[0]);
    return failures == 0 ? 0 : 1;
}
