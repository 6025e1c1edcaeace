/*
 * Converts between input events and a line-based text where each line holds one JSON object, blank
 * lines and # lines aside. Load vets the path, reads the file and hands the text to Parse; Parse
 * splits it, has ReadEntry validate each object, and passes the entries to Add in file order. The
 * first bad line ends parsing with an error naming source and line, and the entries read before it
 * are not returned. FormatLine and ToText go the other way in the format ReadEntry reads, so the
 * two sides must change together.
 */
#include "engine/core/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Compat.h"
#include "engine/core/RegularFile.h"

namespace engine {
namespace {

using nlohmann::json;

std::string Quoted(std::string_view text) {
    return json(std::string(text)).dump();
}

// Reads one line's object into `entry`; returns what was wrong, or an empty string.
std::string ReadEntry(const json& j, InputScript::Entry& entry) {
    if (!j.is_object()) return "expected a JSON object, found " + std::string(j.type_name());
    // Unknown names are errors because a typo would otherwise pass unnoticed: "buton": 1 would be
    // dropped and the press would go to button 0.
    for (const auto& [field, value] : j.items()) {
        static constexpr std::string_view kKnown[] = {"frame", "time",   "pointer", "x",
                                                      "y",     "button", "key",     "name"};
        if (std::find(std::begin(kKnown), std::end(kKnown), field) == std::end(kKnown))
            return "unknown field " + Quoted(field) +
                   " (expected frame or time, pointer with x, y and button, or key with name)";
    }

    const bool hasFrame = j.contains("frame");
    const bool hasTime = j.contains("time");
    if (hasFrame == hasTime)
        return hasFrame ? "has both \"frame\" and \"time\"; expected one of them"
                        : "expected \"frame\" (frame index) or \"time\" (seconds)";
    if (hasFrame) {
        const json& f = j["frame"];
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // needs its own bound. The LONG_MAX test matters where long has 32 bits: 3000000000 is
        // refused there rather than wrapped. 2.0 is a floating-point number to the parser and is
        // refused too.
        if (!f.is_number_integer() ||
            (f.is_number_unsigned() ? f.get<uint64_t>() > uint64_t(LONG_MAX) : f.get<int64_t>() < 0))
            return "\"frame\" must be a whole number >= 0, found " + f.dump();
        entry.frame = f.get<long>();
    } else {
        const json& t = j["time"];
        if (!t.is_number() || !std::isfinite(t.get<double>()) || t.get<double>() < 0)
            return "\"time\" must be a number of seconds >= 0, found " + t.dump();
        entry.time = t.get<double>();
    }

    const bool isPointer = j.contains("pointer");
    const bool isKey = j.contains("key");
    if (isPointer == isKey)
        return isPointer ? "has both \"pointer\" and \"key\"; expected one of them"
                         : "expected \"pointer\" (down, move, up) or \"key\" (down, up)";
    InputEvent& e = entry.event;
    if (isPointer) {
        if (j.contains("name")) return "\"name\" belongs to key events, not pointer events";
        const json& p = j["pointer"];
        // A value that is not a string becomes empty text, matches no kind and ends in the error
        // below.
        const std::string kind = p.is_string() ? p.get<std::string>() : std::string();
        if (kind == "down")
            e.kind = InputEvent::Kind::PointerDown;
        else if (kind == "move")
            e.kind = InputEvent::Kind::PointerMove;
        else if (kind == "up")
            e.kind = InputEvent::Kind::PointerUp;
        else
            return "\"pointer\" must be \"down\", \"move\" or \"up\", found " + p.dump();
        for (const char* axis : {"x", "y"}) {
            if (!j.contains(axis))
                return std::string("pointer event without \"") + axis + "\" (window pixels)";
            const json& v = j[axis];
            // Coordinates are read as double first and must fit a float, since the conversion
            // below is undefined for a value outside its range. 1e39 is refused; the negated
            // comparison would refuse a NaN as well.
            if (!v.is_number() || !(std::abs(v.get<double>()) <= std::numeric_limits<float>::max()))
                return std::string("\"") + axis + "\" must be a number of pixels, found " + v.dump();
        }
        e.position = Vector2(j["x"].get<float>(), j["y"].get<float>());
        if (j.contains("button")) {
            if (e.kind == InputEvent::Kind::PointerMove) return "\"button\" does not apply to a pointer move";
            const json& b = j["button"];
            // Reading as int64_t also covers huge unsigned values: 18446744073709551615 turns into
            // -1 and is refused.
            if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 2)
                return "\"button\" must be 0, 1 or 2, found " + b.dump();
            e.button = b.get<int>();
        }
    } else {
        for (const char* field : {"x", "y", "button"}) {
            if (j.contains(field))
                return std::string("\"") + field + "\" belongs to pointer events, not key events";
        }
        const json& k = j["key"];
        const std::string kind = k.is_string() ? k.get<std::string>() : std::string();
        if (kind == "down")
            e.kind = InputEvent::Kind::KeyDown;
        else if (kind == "up")
            e.kind = InputEvent::Kind::KeyUp;
        else
            return "\"key\" must be \"down\" or \"up\", found " + k.dump();
        if (!j.contains("name")) return "key event without \"name\" (a key name such as \"F1\" or \"Space\")";
        const json& n = j["name"];
        if (!n.is_string()) return "\"name\" must be a key name string, found " + n.dump();
        // KeyCode::None doubles as the not-found result, so a script can't name it as a key.
        e.key = KeyCodeFromName(n.get<std::string>());
        if (e.key == KeyCode::None) return "unknown key name " + n.dump();
    }
    return {};
}

// Uses the shortest digits that read back as the same value, so 0.1 is written as 0.1 and survives
// a save and reload exactly.
template <typename T>
std::string Shortest(T value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

InputScript::ParseResult InputScript::Parse(std::string_view text, std::string_view sourceName) {
    InputScript script;
    int lineNumber = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;

        // Blank lines and comments are skipped after being counted, so errors keep the numbers an
        // editor shows. \r is skipped so that an empty line in a CRLF file counts as blank.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#') continue;
        line = line.substr(first);

        // Builds a fresh result, so entries already read are left out of a failed one.
        auto fail = [&](const std::string& what) {
            ParseResult result;
            result.error = std::string(sourceName) + ":" + std::to_string(lineNumber) + ": " + what;
            return result;
        };
        json j;
        try {
            j = json::parse(line);
        } catch (const json::exception& err) {  // a syntax error, or a number too large (1e400)
            // The library's message starts with its own error id; keep only the part a person reads.
            std::string message = err.what();
            if (const size_t cut = message.find("] "); cut != std::string::npos) message.erase(0, cut + 2);
            return fail("expected one JSON object on the line: " + message);
        }
        Entry entry;
        entry.line = lineNumber;
        if (std::string what = ReadEntry(j, entry); !what.empty()) return fail(what);
        script.Add(entry);
    }
    ParseResult result;
    result.script = std::move(script);
    return result;
}

InputScript::ParseResult InputScript::Load(const std::filesystem::path& path) {
    auto fail = [&](const std::string& what) {
        ParseResult result;
        result.error = path.string() + ": " + what;
        return result;
    };
    // The error_code overload reports through ec instead of throwing. Failures other than
    // not-found pass the checks here and are left for ReadAll to meet.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return fail("no such input script");
    // A directory opens without complaint and reads as empty: it would play nothing and look fine.
    if (status.type() == std::filesystem::file_type::directory)
        return fail("is a directory, not an input script");
    // A FIFO or device is refused without blocking, and a file far larger than any recording is
    // refused unread.
    std::string text, error;
    // The file can vanish after the status check, so Missing is handled again with the same
    // message.
    switch (RegularFile::ReadAll(path.string(), kMaxFileBytes, text, error)) {
        case RegularFile::ReadResult::Missing:
            return fail("no such input script");
        case RegularFile::ReadResult::Failed: {
            ParseResult result;
            result.error = "input script " + error;  // the message names the file
            return result;
        }
        case RegularFile::ReadResult::Ok:
            break;
    }
    return Parse(text, path.string());
}

// Writes one entry without the newline. A primary press at 1.5 s and (10, 20) becomes {"time":
// 1.5, "pointer": "down", "x": 10, "y": 20}.
std::string InputScript::FormatLine(const Entry& entry) {
    std::string out = "{";
    if (entry.ByFrame())
        out += "\"frame\": " + std::to_string(entry.frame);
    else
        out += "\"time\": " + Shortest(entry.time);
    const InputEvent& e = entry.event;
    switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            out += ", \"pointer\": \"down\"";
            break;
        case InputEvent::Kind::PointerMove:
            out += ", \"pointer\": \"move\"";
            break;
        case InputEvent::Kind::PointerUp:
            out += ", \"pointer\": \"up\"";
            break;
        case InputEvent::Kind::KeyDown:
            out += ", \"key\": \"down\"";
            break;
        case InputEvent::Kind::KeyUp:
            out += ", \"key\": \"up\"";
            break;
    }
    if (e.IsPointer()) {
        // As doubles: the shortest float text can lie outside the float range (FLT_MAX prints as
        // 3.4028235e+38, which is larger), and the reader would then refuse what was written.
        out += ", \"x\": " + Shortest(static_cast<double>(e.position.x)) +
               ", \"y\": " + Shortest(static_cast<double>(e.position.y));
        // Button 0 is left out because the reader's event already defaults to it.
        if (e.kind != InputEvent::Kind::PointerMove && e.button != 0)
            out += ", \"button\": " + std::to_string(e.button);
    } else {
        out += ", \"name\": " + Quoted(KeyCodeName(e.key));
    }
    out += "}";
    return out;
}

// Comments and blank lines of a parsed script aren't kept: entries come out one per line, each
// ending in a newline, and an empty script gives empty text.
std::string InputScript::ToText() const {
    std::string out;
    for (const Entry& entry : _entries) {
        out += FormatLine(entry);
        out += '\n';
    }
    return out;
}

}  // namespace engine
