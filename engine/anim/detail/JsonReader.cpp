/*
 * Checks members of parsed JSON and copies them out, recording a message with a JSON pointer for
 * each problem. The scalar getters share one template that looks up, checks and converts; vectors
 * and quaternions share a number reader; arrays and objects are handed back as pointers into the
 * document. Outputs are written only after a value has passed its checks, so defaults set by the
 * caller survive a failure.
 */
#include "engine/anim/detail/JsonReader.h"

namespace engine::anim_detail {

// The first error is also kept in parts. An empty pointer means the document root: it is shown as
// "/" in the list but stays empty in the stored part.
void JsonReader::Error(const std::string& pointer, std::string_view what) {
    if (_errors.empty()) {
        _firstPointer = pointer;
        _firstMessage = std::string(what);
    }
    _errors.push_back(_asset + ": " + (pointer.empty() ? std::string("/") : pointer) + ": " +
                      std::string(what));
}

// Escapes the key as JSON Pointer requires, so a slash inside it is not taken for a level: "a/b~"
// becomes "a~1b~0". Going character by character keeps an inserted "~" from being escaped again.
std::string JsonReader::Join(const std::string& ptr, std::string_view key) {
    std::string k;
    for (char c : key) {
        if (c == '~')
            k += "~0";
        else if (c == '/')
            k += "~1";
        else
            k += c;
    }
    return ptr + "/" + k;
}

std::string JsonReader::Join(const std::string& ptr, size_t index) {
    return ptr + "/" + std::to_string(index);
}

namespace {
// True means that nothing is wrong, not that a value was read: a missing optional member also
// gives true. An obj that is not an object has no members to find, so it is treated as if the key
// were missing.
template <class T, class Check>
bool Get(JsonReader& r, const nlohmann::json& obj, const std::string& ptr, const char* key, T& out,
         bool required, Check check, const char* expected) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) r.Error(JsonReader::Join(ptr, key), std::string("missing; expected ") + expected);
        return !required;
    }
    if (!check(*it)) {
        r.Error(JsonReader::Join(ptr, key), std::string("expected ") + expected);
        return false;
    }
    out = it->template get<T>();
    return true;
}
}  // namespace

bool JsonReader::Float(const nlohmann::json& obj, const std::string& ptr, const char* key, float& out,
                       bool required) {
    auto it = obj.find(key);
    // NaN and infinity count as numbers in the check passed to Get, so they are refused here
    // first. A missing member or a wrong type falls through to Get, which reports it.
    if (it != obj.end() && it->is_number() && !std::isfinite(it->get<double>())) {
        Error(Join(ptr, key), "expected a finite number");
        return false;
    }
    return Get(
        *this, obj, ptr, key, out, required, [](const nlohmann::json& j) { return j.is_number(); },
        "a number");
}
// The test looks at the stored type, not the value, so 3.0 is refused although it is a whole
// number.
bool JsonReader::Int(const nlohmann::json& obj, const std::string& ptr, const char* key, int& out,
                     bool required) {
    return Get(
        *this, obj, ptr, key, out, required, [](const nlohmann::json& j) { return j.is_number_integer(); },
        "an integer");
}
bool JsonReader::Bool(const nlohmann::json& obj, const std::string& ptr, const char* key, bool& out,
                      bool required) {
    return Get(
        *this, obj, ptr, key, out, required, [](const nlohmann::json& j) { return j.is_boolean(); },
        "true or false");
}
bool JsonReader::String(const nlohmann::json& obj, const std::string& ptr, const char* key, std::string& out,
                        bool required) {
    return Get(
        *this, obj, ptr, key, out, required, [](const nlohmann::json& j) { return j.is_string(); },
        "a string");
}

namespace {
// Needs exactly n entries. It fills the output as it goes and may stop part-way, which is why
// callers pass a local array and copy it only on success.
bool Numbers(const nlohmann::json& v, size_t n, float* out) {
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        const double d = v[i].get<double>();
        if (!std::isfinite(d)) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}
}  // namespace

// Takes the value itself rather than its parent and a key, so ptr must already point at the value;
// this also suits array elements.
bool JsonReader::Vec3(const nlohmann::json& value, const std::string& ptr, Vector3& out) {
    float f[3];
    if (!Numbers(value, 3, f)) {
        Error(ptr, "expected an array of 3 finite numbers");
        return false;
    }
    out = Vector3(f[0], f[1], f[2]);
    return true;
}

bool JsonReader::Quat(const nlohmann::json& value, const std::string& ptr, Quaternion& out) {
    float f[4];
    if (!Numbers(value, 4, f)) {
        Error(ptr, "expected an array of 4 finite numbers [x, y, z, w]");
        return false;
    }
    // The constructor takes w first while the file has it last, hence f[3] in front.
    Quaternion q(f[3], f[0], f[1], f[2]);
    const float len = glm::length(q);
    // A length near zero has no direction to normalise. Anything longer is scaled to unit length,
    // so [0, 0, 0, 2] becomes the identity.
    if (len < 1e-6f) {
        Error(ptr, "expected a non-zero quaternion");
        return false;
    }
    out = q / len;
    return true;
}

// The result points into obj, so it is valid only while that document lives unchanged. A null
// without a recorded error means that an optional member is absent; a wrong type is an error even
// when optional.
const nlohmann::json* JsonReader::Array(const nlohmann::json& obj, const std::string& ptr, const char* key,
                                        bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) Error(Join(ptr, key), "missing; expected an array");
        return nullptr;
    }
    if (!it->is_array()) {
        Error(Join(ptr, key), "expected an array");
        return nullptr;
    }
    return &*it;
}

// Same contract as Array: the caller must test for null and must not outlive the document with the
// pointer.
const nlohmann::json* JsonReader::Object(const nlohmann::json& obj, const std::string& ptr, const char* key,
                                         bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) Error(Join(ptr, key), "missing; expected an object");
        return nullptr;
    }
    if (!it->is_object()) {
        Error(Join(ptr, key), "expected an object");
        return nullptr;
    }
    return &*it;
}

}  // namespace engine::anim_detail
