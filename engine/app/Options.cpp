/*
 * Keeps one process-wide table of command-line options and parses arguments against it. Code
 * registers specs first; Parse then looks up each argument by name and hands its value to that
 * spec's callback, which stores it or returns an error text. HelpText prints the same table, and
 * ParseInt and ParseDouble are number checks for the callbacks to use.
 */
#include "engine/app/Options.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {
// Built on first use and never destroyed, so registration works at any point of start-up or exit.
std::vector<OptionSpec>& Registered() {
    static auto* registered = new std::vector<OptionSpec>();
    return *registered;
}
}  // namespace

// Names stay unique: a second registration replaces the first in place, so the option keeps its
// position in the help list.
void Options::Register(OptionSpec option) {
    for (OptionSpec& existing : Registered())
        if (existing.name == option.name) {
            existing = std::move(option);
            return;
        }
    Registered().push_back(std::move(option));
}

const std::vector<OptionSpec>& Options::All() {
    return Registered();
}

// The pointer goes into the vector, so a later Register or Clear can invalidate it.
const OptionSpec* Options::Find(std::string_view name) {
    for (const OptionSpec& s : Registered())
        if (s.name == name) return &s;
    return nullptr;
}

void Options::Clear() {
    Registered().clear();
}

// Stops at the first error. Callbacks run as the arguments are read, so options before the faulty
// one have already stored their values.
Options::ParseResult Options::Parse(int argc, const char* const* argv) {
    ParseResult result;
    // The part after the last slash: "/opt/bin/game" gives "game". Without a slash, npos + 1 wraps
    // to 0 and the whole name is kept.
    const std::string program =
        argc > 0 ? std::string(argv[0]).substr(std::string(argv[0]).find_last_of('/') + 1) : "gatesling";
    auto fail = [&](const std::string& message) {
        result.ok = false;
        result.error = program + ": " + message;
        return result;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            result.helpRequested = true;
            // Parsing goes on after --help, so later mistakes are still reported.
            continue;
        }
        // Three characters are the shortest valid form, a name of one letter. A bare "--", a
        // single-dash option and a plain word all fail here.
        if (arg.size() < 3 || arg.substr(0, 2) != "--")
            return fail("unexpected argument \"" + std::string(arg) + "\" (see --help)");
        arg.remove_prefix(2);
        std::string_view name = arg, value;
        bool hasValue = false;
        // Splits at the first equals sign only, so --data-dir=a=b has the value "a=b".
        if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        const OptionSpec* option = Find(name);
        if (option == nullptr) return fail("unknown option --" + std::string(name) + " (see --help)");
        // An empty valueHelp marks a switch, so even --headless= is refused.
        if (option->valueHelp.empty()) {
            if (hasValue) return fail("--" + std::string(name) + " takes no value");
        } else if (!hasValue) {
            if (i + 1 >= argc) return fail("--" + std::string(name) + " needs a value " + option->valueHelp);
            // Takes the next argument as it stands and steps over it, so a value may itself begin
            // with a dash.
            value = argv[++i];
        }
        if (option->parse) {
            if (auto error = option->parse(value)) return fail("--" + std::string(name) + ": " + *error);
        }
    }
    return result;
}

std::string Options::HelpText(std::string_view program) {
    std::string text = "usage: " + std::string(program) + " [options]\n\noptions:\n";
    size_t width = 0;
    auto left = [](const OptionSpec& s) {
        return "  --" + s.name + (s.valueHelp.empty() ? "" : " " + s.valueHelp);
    };
    // A first pass finds the widest left column, so the second can pad every row to the same
    // width.
    for (const OptionSpec& s : Registered()) width = std::max(width, left(s).size());
    for (const OptionSpec& s : Registered()) {
        std::string l = left(s);
        l.resize(width + 2, ' ');
        text += l + s.help;
        if (!s.defaultText.empty()) text += " (default: " + s.defaultText + ")";
        text += "\n";
    }
    // "  --help" is 8 characters long, so width - 6 spaces bring it to width + 2, the column where
    // the other help texts begin. For a width of 8 or less, two spaces are used, which also keeps
    // the unsigned subtraction from wrapping.
    text += "  --help" + std::string(width > 8 ? width - 6 : 2, ' ') + "show this list\n";
    return text;
}

std::optional<std::string> Options::ParseInt(std::string_view value, int64_t minValue, int64_t maxValue,
                                             int64_t& out) {
    int64_t v = 0;
    const char* first = value.data();
    const char* last = value.data() + value.size();
    const auto [end, ec] = std::from_chars(first, last, v, 10);
    // from_chars stops at the first character that does not fit, so "12abc" is caught by end !=
    // last. A number too large for 64 bits sets ec. `out` is written only on success.
    if (value.empty() || ec != std::errc() || end != last || v < minValue || v > maxValue)
        return "expected a whole number from " + std::to_string(minValue) + " to " +
               std::to_string(maxValue) + ", got \"" + std::string(value) + "\"";
    out = v;
    return std::nullopt;
}

std::optional<std::string> Options::ParseDouble(std::string_view value, double minExclusive, double& out) {
    const std::string s(value);
    char* end = nullptr;
    // strtod reports overflow only through errno and does not reset it, so an old ERANGE must be
    // cleared first.
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // Refuses trailing text, out-of-range values such as 1e999, and "inf" or "nan", which strtod
    // would accept. The bound itself fails too: with a minimum of 0, 0 is an error.
    if (s.empty() || end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v) ||
        !(v > minExclusive)) {
        char bound[32];
        std::snprintf(bound, sizeof bound, "%g", minExclusive);
        return "expected a number greater than " + std::string(bound) + ", got \"" + s + "\"";
    }
    out = v;
    return std::nullopt;
}

}  // namespace engine
