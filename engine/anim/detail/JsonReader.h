// Reads asset JSON with errors that name the asset, the JSON pointer and what was expected.
// Readers collect errors instead of throwing so that one bad field leaves the rest of the
// asset usable; the caller decides whether the asset as a whole is still worth keeping.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine::anim_detail {

class JsonReader {
public:
    explicit JsonReader(std::string assetPath) : _asset(std::move(assetPath)) {}

    const std::string& asset() const { return _asset; }
    const std::vector<std::string>& errors() const { return _errors; }
    bool ok() const { return _errors.empty(); }

    void Error(const std::string& pointer, std::string_view what);
    // The first problem's parts, for callers that raise it as an exception.
    const std::string& firstPointer() const { return _firstPointer; }
    const std::string& firstMessage() const { return _firstMessage; }

    // Each getter returns false (and records an error) when the member is present but of the
    // wrong kind; a missing optional member leaves `out` untouched and returns true.
    bool Float(const nlohmann::json& obj, const std::string& ptr, const char* key, float& out,
               bool required = false);
    bool Int(const nlohmann::json& obj, const std::string& ptr, const char* key, int& out,
             bool required = false);
    bool Bool(const nlohmann::json& obj, const std::string& ptr, const char* key, bool& out,
              bool required = false);
    bool String(const nlohmann::json& obj, const std::string& ptr, const char* key, std::string& out,
                bool required = false);
    // Arrays of numbers of a fixed length.
    bool Vec3(const nlohmann::json& value, const std::string& ptr, Vector3& out);
    bool Quat(const nlohmann::json& value, const std::string& ptr, Quaternion& out);  // [x, y, z, w]
    // An array member; missing gives nullptr (or an error when required).
    const nlohmann::json* Array(const nlohmann::json& obj, const std::string& ptr, const char* key,
                                bool required = false);
    const nlohmann::json* Object(const nlohmann::json& obj, const std::string& ptr, const char* key,
                                 bool required = false);

    static std::string Join(const std::string& ptr, std::string_view key);
    static std::string Join(const std::string& ptr, size_t index);

private:
    std::string _asset;
    std::vector<std::string> _errors;
    std::string _firstPointer, _firstMessage;
};

}  // namespace engine::anim_detail
