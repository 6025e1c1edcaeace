/*
 * Keeps the process-wide tables of reflected types and enums, and supplies the checks and
 * conversions used when fields are read from JSON or shown as text. Registration fills the tables;
 * lookups by name or by C++ type then return pointers into them, which component inspection and
 * the "$type" check build on. The loaders validate a JSON value first and report problems through
 * the LoadContext, whose scopes carry the key or index concerned. Quaternion and Color share one
 * float array reader and one tuple formatter.
 */
#include "engine/scene/Reflection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"

namespace engine {

namespace {

// byName owns the TypeInfo entries and byType points into them. That works because map nodes keep
// their address as the map grows; a container that moves its elements would break byType and the
// pointers handed to callers.
struct Registry {
    // The transparent comparator lets Find search with a string_view without building a string.
    std::map<std::string, TypeInfo, std::less<>> byName;
    std::unordered_map<std::type_index, const TypeInfo*> byType;
    std::unordered_map<std::type_index, detail::EnumTable> enums;
};

Registry& Reg() {
    static auto* r = new Registry();  // never freed: registrations outlive static teardown
    return *r;
}

}  // namespace

// A name belongs to one type. Registering the same pair again returns the existing entry and drops
// the new info, while a clash with another type logs an error and returns null.
const TypeInfo* TypeRegistry::Register(TypeInfo info) {
    auto& r = Reg();
    if (r.byName.count(info.name) != 0) {
        const TypeInfo& existing = r.byName.at(info.name);
        if (existing.type == info.type) return &existing;  // the same type registered twice: harmless
        Log::Error("TypeRegistry: the type name \"" + info.name +
                   "\" is already registered for another type");
        return nullptr;
    }
    // Copied out first because info is moved from on the next line.
    const std::type_index type = info.type;
    auto [it, inserted] = r.byName.emplace(info.name, std::move(info));
    // If one type is registered under two names, lookup by type gives the later one.
    r.byType[type] = &it->second;
    return &it->second;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& r = Reg();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    auto& r = Reg();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Of(const Component& component) {
    // Instantiation asks for the same few types over and over; remember the last answer.
    static const std::type_info* lastType = nullptr;
    static const TypeInfo* lastInfo = nullptr;
    const std::type_info& type = typeid(component);
    // Compares addresses, which is cheap. A second type_info object for the same type merely takes
    // the slower path through Find, which compares by type.
    if (&type == lastType) return lastInfo;
    const TypeInfo* info = Find(type);
    lastType = &type;
    lastInfo = info;
    return info;
}

// Sorted by name, since byName is an ordered map.
std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (const auto& [name, info] : Reg().byName) out.push_back(&info);
    return out;
}

// The view points into the registry entry, so it needs no copy. An unregistered type gives an
// empty view.
std::string_view RegisteredTypeName(std::type_index type) {
    const TypeInfo* info = TypeRegistry::Find(type);
    return info != nullptr ? std::string_view(info->name) : std::string_view();
}

std::string_view Component::typeName() const {
    // typeid on the dereferenced object gives the most derived type, so subclasses need no
    // override of their own.
    return RegisteredTypeName(typeid(*this));
}

// A behaviour's enabled flag comes first, then the reflected fields. A component of an
// unregistered type still reports that flag if it is a behaviour, and otherwise gives an empty
// list.
std::vector<FieldInfo> InspectComponent(const Component& component) {
    std::vector<FieldInfo> out;
    if (auto* b = dynamic_cast<const Behaviour*>(&component))
        out.push_back({"enabled", "bool", b->enabled() ? "true" : "false"});
    const TypeInfo* info = TypeRegistry::Of(component);
    if (info != nullptr && info->inspect != nullptr)
        info->inspect(info->fromComponent(const_cast<Component*>(&component)), out);
    return out;
}

// "$type" is optional: a record without it is accepted, but one that is present must be a string
// equal to the registered name.
void CheckRecordType(std::type_index type, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) return;  // LoadFields reports it
    auto it = j.find("$type");
    if (it == j.end()) return;
    LoadContext::Scope scope(ctx, "$type");
    const std::string_view expected = RegisteredTypeName(type);
    if (!it->is_string() || it->get<std::string>() != expected)
        ctx.Fail("expected \"" + std::string(expected) + "\"");
}

namespace detail {

// The pointer survives later registrations, as unordered_map keeps its elements in place when it
// rehashes.
const EnumTable* FindEnumTable(std::type_index type) {
    auto& e = Reg().enums;
    auto it = e.find(type);
    return it == e.end() ? nullptr : &it->second;
}

void RegisterEnumTable(std::type_index type, EnumTable table) {
    Reg().enums[type] = std::move(table);
}

// %g keeps six significant digits, so a float 0.1 widened to double prints as 0.1 and not
// 0.10000000149.
std::string FormatFloat(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Going through the JSON writer also escapes quotes, backslashes and control characters inside the
// text.
std::string QuoteString(std::string_view s) {
    return nlohmann::json(std::string(s)).dump();
}

// The words carry their article so that they fit straight after "got " in an error message.
const char* JsonTypeName(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "an integer";
        case nlohmann::json::value_t::number_float:
            return "a number";
        default:
            return "something else";
    }
}

// Cuts after the last "::", so "engine::Color" becomes "Color".
std::string_view StripNamespaces(std::string_view qualified) {
    const size_t colon = qualified.rfind("::");
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 2);
}

// Compares the object's keys with _names, which must therefore be filled before this runs.
// Reserved keys pass silently and are not listed among the fields in the message.
void JsonLoadVisitor::CheckUnknown(std::string_view typeName,
                                   const std::vector<std::string_view>* reserved) const {
    for (auto it = _object.begin(); it != _object.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(_names.begin(), _names.end(), key) != _names.end()) continue;
        if (reserved != nullptr && std::find(reserved->begin(), reserved->end(), key) != reserved->end())
            continue;
        std::string known;
        for (std::string_view n : _names) known += (known.empty() ? "" : ", ") + std::string(n);
        LoadContext::Scope scope(_ctx, key);
        _ctx.Fail("no field of this name in " + std::string(typeName) +
                  (known.empty() ? std::string(" (it has no fields)") : " (fields: " + known + ")"));
    }
}

namespace {
struct NoFields {
    template <class V>
    void Reflect(V&) {}
};
}  // namespace

// Sends a type without fields through the same LoadFields path as other records, using a Reflect
// that visits nothing.
void LoadNoFields(const nlohmann::json& j, LoadContext& ctx, const std::vector<std::string_view>* reserved) {
    NoFields none;
    LoadFields(none, j, ctx, reserved);
}

// Both bounds are inclusive. A value that is not a number is passed over here.
void CheckRange(const nlohmann::json& j, const FieldRule& rule, LoadContext& ctx) {
    if (!j.is_number()) return;
    const double v = j.get<double>();
    if (v >= rule.min && v <= rule.max) return;
    auto bound = [](double b) {
        char buf[32];
        // Whole bounds below 1e15 print in full, so 1000000 does not become 1e+06; 0.5 and
        // infinite bounds go through %g. The limit also keeps the %.0f text within the buffer.
        std::snprintf(buf, sizeof buf, b == std::floor(b) && std::abs(b) < 1e15 ? "%.0f" : "%g", b);
        return std::string(buf);
    };
    ctx.Fail("expected a number from " + bound(rule.min) + " to " + bound(rule.max) + ", got " + j.dump());
}

// out needs room for maxCount floats. When the array is shorter, the remaining entries keep what
// the caller put there, which is how defaults such as alpha 1 work.
void LoadFloats(float* out, int minCount, int maxCount, const nlohmann::json& j, LoadContext& ctx,
                const char* what) {
    const auto count = static_cast<int>(j.is_array() ? j.size() : 0);
    auto expectation = [&] {
        std::string n = std::to_string(minCount);
        if (maxCount != minCount) n += " or " + std::to_string(maxCount);
        return "expected an array of " + n + " " + what;
    };
    // A non-array counts as zero elements, yet is tested by itself so that it is refused whatever
    // minCount is.
    if (!j.is_array() || count < minCount || count > maxCount)
        ctx.Fail(expectation() + ", got " + JsonTypeName(j));
    for (int i = 0; i < count; ++i) {
        const auto& e = j[static_cast<size_t>(i)];
        // The range is tested as double before narrowing: 1e39 is a valid JSON number but does not
        // fit a float.
        if (!e.is_number() || !(std::abs(e.get<double>()) <= std::numeric_limits<float>::max())) {
            LoadContext::Scope scope(ctx, static_cast<size_t>(i));
            ctx.Fail(e.is_number() ? "expected a number within the range of float, got " + e.dump()
                                   : std::string("expected a number, got ") + JsonTypeName(e));
        }
        out[i] = e.get<float>();
    }
}

}  // namespace detail

// The array length picks the meaning: three numbers are Euler degrees, four are a quaternion.
void FieldTraits<Quaternion>::Load(Quaternion& q, const nlohmann::json& j, LoadContext& ctx) {
    float f[4] = {0, 0, 0, 0};
    detail::LoadFloats(f, 3, 4, j, ctx, "numbers (Euler degrees x, y, z, or quaternion x, y, z, w)");
    if (j.size() == 3) {
        q = math::Euler(Vector3(f[0], f[1], f[2]));
        return;
    }
    // The file order is x, y, z, w but the constructor takes w first.
    const Quaternion raw(f[3], f[0], f[1], f[2]);
    const float len = glm::length(raw);
    // Guards the division below. Other lengths are normalised, so [0, 0, 0, 2] loads as [0, 0, 0,
    // 1].
    if (!(len > 1e-6f)) ctx.Fail("expected a quaternion of non-zero length");
    q = raw / len;
}

namespace {
// "(a, b, c, d)". Built by appending: GCC 12 warns falsely (-Wrestrict) on "(" + std::string.
std::string TupleText(std::initializer_list<float> values) {
    std::string s(1, '(');
    for (float v : values) {
        // A size above one means a value already follows the bracket, so a comma is due.
        if (s.size() > 1) s.append(", ");
        s.append(detail::FormatFloat(v));
    }
    return s.append(")");
}
}  // namespace

std::string FieldTraits<Quaternion>::Text(const Quaternion& q) {
    return TupleText({q.x, q.y, q.z, q.w});
}

void FieldTraits<Color>::Load(Color& c, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        auto hex = [](char ch) -> int {
            if (ch >= '0' && ch <= '9') return ch - '0';
            if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
            return -1;
        };
        const bool shapeOk = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        bool digitsOk = shapeOk;
        // Starts after the '#' and does not run at all when the shape is wrong.
        for (size_t i = 1; digitsOk && i < s.size(); ++i) digitsOk = hex(s[i]) >= 0;
        if (!digitsOk) ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
        float v[4] = {0, 0, 0, 1};
        // Digit pairs start at 1, 3, 5 and, with nine characters, 7. "#ff8000" gives 1, 128/255
        // and 0, and alpha keeps its preset 1.
        for (size_t k = 0; k * 2 + 1 < s.size(); ++k)
            v[k] = static_cast<float>(hex(s[1 + 2 * k]) * 16 + hex(s[2 + 2 * k])) / 255.0f;
        c = Color(v[0], v[1], v[2], v[3]);
        return;
    }
    float f[4] = {0, 0, 0, 1};
    detail::LoadFloats(f, 3, 4, j, ctx, "numbers 0..1 (r, g, b, a) or a \"#rrggbb(aa)\" string");
    c = Color(f[0], f[1], f[2], f[3]);
}

std::string FieldTraits<Color>::Text(const Color& c) {
    return TupleText({c.r, c.g, c.b, c.a});
}

}  // namespace engine
