/*
 * Turns one analytics event into a line of JSON and appends it to the events file. Append finds
 * the path, opens the file, has FormatLine build the text and writes it with a line break.
 * FormatLine wraps each parameter with its TypeName, and ValueJson picks the number conversion by
 * the variant's type. No state is kept between calls.
 */
#include "engine/sdk/AnalyticsEventFile.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Compat.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/RegularFile.h"
#include "engine/core/Time.h"

namespace engine::sdk {
namespace {

using Json = nlohmann::ordered_json;

Json Number(double value) {
    return std::isfinite(value) ? Json(value) : Json(nullptr);
}

// Shortest decimal form of the float, read back as a double: 0.1f becomes 0.1, not
// 0.100000001490116.
Json FloatNumber(float value) {
    if (!std::isfinite(value)) return Json(nullptr);
    char text[32];
    // One byte is held back because to_chars writes no terminator and strtod below needs one.
    auto [end, ec] = std::to_chars(text, text + sizeof text - 1, value);
    if (ec != std::errc()) return Json(static_cast<double>(value));
    *end = '\0';
    return Json(std::strtod(text, nullptr));
}

Json ValueJson(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, float>)
                return FloatNumber(v);
            else if constexpr (std::is_same_v<T, double>)
                return Number(v);
            else
                return Json(v);
        },
        value);
}

}  // namespace

std::filesystem::path AnalyticsEventFile::Path() {
    return std::filesystem::path(Paths::PersistentDataPath()) / "analytics" / "events.jsonl";
}

// The ordered JSON type keeps insertion order, so the order of these assignments is the key order
// in the file.
std::string AnalyticsEventFile::FormatLine(std::string_view sdk, std::string_view name,
                                           const AnalyticsParams& params, double time) {
    Json line = Json::object();
    if (!sdk.empty()) line["sdk"] = std::string(sdk);
    line["name"] = std::string(name);
    Json fields = Json::object();
    for (const AnalyticsParam& param : params) {
        // Must be tested before the assignment below, which inserts a missing key. Parameters a=1,
        // b=2, a=3 warn once and give a=3, then b=2.
        if (fields.contains(param.key))
            Log::Warning("AnalyticsEventFile: event " + std::string(name) + " repeats parameter '" +
                         param.key + "'; the last value is kept");
        fields[param.key] =
            Json{{"type", std::string(TypeName(param.value))}, {"value", ValueJson(param.value)}};
    }
    line["params"] = std::move(fields);
    line["time"] = Number(time);
    // Replacing invalid UTF-8 keeps a bad string from losing the whole event.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool AnalyticsEventFile::Append(std::string_view sdk, std::string_view name, const AnalyticsParams& params) {
    const std::filesystem::path path = Path();
    std::error_code ec;
    // The error code keeps this call from throwing and is not read: without the directory, the
    // open below fails and reports the lost event.
    std::filesystem::create_directories(path.parent_path(), ec);
    // Opened without blocking and checked to be a regular file: a FIFO at the path must not hang
    // the game until some process reads it.
    std::string error;
    const int fd = RegularFile::OpenAppend(path.string(), error);
    if (fd < 0) {
        Log::Error("AnalyticsEventFile: " + error + " (event " + std::string(name) + " not recorded)");
        return false;
    }
    // FormatLine leaves the line break off, so it is added here and goes out in the same write.
    // The descriptor is closed before the result is examined, so both outcomes release it.
    const bool written =
        RegularFile::WriteAll(fd, FormatLine(sdk, name, params, Time::RealtimeSinceStartup()) + "\n", error);
    ::close(fd);
    if (!written) {
        Log::Error("AnalyticsEventFile: cannot write " + path.string() + ": " + error + " (event " +
                   std::string(name) + ")");
        return false;
    }
    return true;
}

}  // namespace engine::sdk
