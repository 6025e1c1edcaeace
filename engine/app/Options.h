// Command-line options. The engine registers its own (--headless, --frames, ...); modules add
// theirs (--screenshot, --size, --ads-...) before App::Run parses the command line. Every option is
// "--name VALUE" or "--name=VALUE", or a bare "--name" for flags. --help lists them all with their
// defaults; an unknown option or a bad value is a one-line error and exit status 2.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct OptionSpec {
    std::string name;         // without dashes: "frames"
    std::string valueHelp;    // "N", "FILE", "WxH"; empty for a flag (takes no value)
    std::string defaultText;  // shown by --help: "0 (run until quit)"
    std::string help;         // one line
    // Receives the value ("" for a flag); returns an error text, or nullopt when accepted.
    std::function<std::optional<std::string>(std::string_view value)> parse;
};

class Options {
public:
    // A second registration of a name replaces the first.
    static void Register(OptionSpec option);
    static const std::vector<OptionSpec>& All();
    static const OptionSpec* Find(std::string_view name);

    struct ParseResult {
        bool ok = true;
        bool helpRequested = false;
        std::string error;  // "gatesling: unknown option --frmaes (see --help)"
    };
    // Parses argv[1..]; each option's parser runs in command-line order.
    static ParseResult Parse(int argc, const char* const* argv);
    static std::string HelpText(std::string_view program);
    static void Clear();  // tests

    // Helpers for common parsers. Whole numbers are 64-bit whatever the width of `long` (32 bits on
    // 32-bit targets), in decimal, without sign or spaces around them other than a leading '-'.
    static std::optional<std::string> ParseInt(std::string_view value, int64_t minValue, int64_t maxValue,
                                               int64_t& out);
    static std::optional<std::string> ParseDouble(std::string_view value, double minExclusive, double& out);
};

}  // namespace engine
