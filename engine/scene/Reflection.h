// Reflection: every component and data-record type lists its fields once, and the same list is
// used to load the type from JSON, to copy it when a template is instantiated, and to inspect it.
//
//     struct Mover : engine::Behaviour {
//         float speed = 2;                       // m/s
//         engine::Ref<engine::Transform> target;
//         template <class V> void Reflect(V& v) { v("speed", speed); v("target", target); }
//     };
//     GS_REGISTER_COMPONENT(Mover)   // in Mover.cpp; the file name of the type is "Mover"
//
// A derived type calls its base first: `Base::Reflect(v);`. Types that cannot carry a member
// function may define a free `template <class V> void Reflect(V& v, T& t)` found by lookup.
// Field types: bool, integers, float, double, std::string, registered enums (GS_REGISTER_ENUM),
// Vector2/3/4, Quaternion ([x,y,z] Euler degrees or [x,y,z,w]), Color ([r,g,b(,a)] or
// "#rrggbb(aa)"), std::vector of any of these, nested records that have Reflect, Ref<T> of
// GameObject / Transform / any component (by id within the same file), and AssetRef<T> (by path)
// for any type with a registered asset kind. A type of one's own is added by specialising
// engine::FieldTraits<T> (see the ones below).
//
// Files hold only what differs from the constructor's defaults; an unknown field name is an error.
//
// A field may carry a rule, checked when a file is loaded (copying and inspection ignore it):
//     v("maxParticles", maxParticles, engine::Range(1, 10000));   // documented value range
//     v("playerTeamMaterial", playerTeamMaterial, engine::Required());  // must be given, not null
// A range applies to a number, to each component of a vector (Vector2/3/4) and to each element of
// a list of numbers; the value in the file is checked before it is converted, so 1e39 for a float
// is reported rather than becoming infinity. Violations are AssetErrors naming the file, the JSON
// pointer and the rule ("expected a number from 1 to 10000, got 2147483647"; "required field ...
// is missing"). Every float field, ranged or not, must fit a float.
// Registration runs during static initialisation, so a registering .cpp must be linked into the
// program: put it in a file that is referenced anyway, or link the library as a whole archive, or
// call engine::RegisterComponent<T>("Name") from a module's registration function.
#pragma once

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Assets.h"
#include "engine/scene/FieldRule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace engine {

// One field as shown by the inspector (debug window, tools).
struct FieldInfo {
    std::string name;
    std::string type;                  // "float", "Vector3", "Ref<Transform>", "vector<int>", ...
    std::string value;                 // text form: 1.5, (1, 2, 3), "name", materials/red.json, null
    std::vector<std::string> options;  // an enum's value names, for pickers; empty otherwise
};

// Maps each object of a source tree to its copy while a tree is copied; a reference into the
// tree is remapped to the copy, a reference to anything else is kept as it is.
class CopyContext {
public:
    void Map(const Object* from, Object* to) {
        _pairs.emplace_back(from, to);
        _sorted = false;
    }
    // A sorted array beats a hash map here: a tree of 50 objects maps some 150 pointers once and
    // then looks up a few per component.
    Object* Find(const Object* from) const {
        if (!_sorted) {
            std::sort(_pairs.begin(), _pairs.end());
            _sorted = true;
        }
        auto it = std::lower_bound(_pairs.begin(), _pairs.end(),
                                   std::make_pair(from, static_cast<Object*>(nullptr)));
        return it != _pairs.end() && it->first == from ? it->second : nullptr;
    }
    void Reserve(size_t n) { _pairs.reserve(n); }

private:
    mutable std::vector<std::pair<const Object*, Object*>> _pairs;
    mutable bool _sorted = true;
};

// ---- enum names -----------------------------------------------------------------------------------
namespace detail {
struct EnumTable {
    std::vector<std::pair<std::string, int64_t>> entries;
};
const EnumTable* FindEnumTable(std::type_index type);
void RegisterEnumTable(std::type_index type, EnumTable table);
std::string FormatFloat(double v);
std::string QuoteString(std::string_view s);
const char* JsonTypeName(const nlohmann::json& j);
}  // namespace detail

template <class E>
bool RegisterEnumNames(std::initializer_list<std::pair<const char*, E>> names) {
    detail::EnumTable table;
    for (const auto& [name, value] : names) table.entries.emplace_back(name, static_cast<int64_t>(value));
    detail::RegisterEnumTable(typeid(E), std::move(table));
    return true;
}
#define GS_CONCAT_INNER(a, b) a##b
#define GS_CONCAT(a, b) GS_CONCAT_INNER(a, b)
// GS_REGISTER_ENUM(Team, {{"Player", Team::Player}, {"Enemy", Team::Enemy}})
#define GS_REGISTER_ENUM(Enum, ...)                              \
    static const bool GS_CONCAT(gs_enum_registered_, __LINE__) = \
        ::engine::RegisterEnumNames<Enum>(__VA_ARGS__)

// ---- field traits --------------------------------------------------------------------------------
// For each supported T: TypeName(), Load(T&, json, ctx), Copy(T& dst, const T& src, ctx), Text(T).
template <class T, class Enable = void>
struct FieldTraits;  // no definition: an unsupported field type fails to compile here

namespace detail {
// A visitor type used only to ask whether T has Reflect; never called.
struct ReflectProbe {
    template <class F>
    void operator()(const char*, F&) {}
    template <class F>
    void operator()(const char*, F&, const FieldRule&) {}
};
}  // namespace detail

template <class T>
concept HasMemberReflect = requires(T& t, detail::ReflectProbe& v) {
    t.Reflect(v);
};
template <class T>
concept HasFreeReflect = requires(T& t, detail::ReflectProbe& v) {
    Reflect(v, t);
};
template <class T>
concept Reflectable = HasMemberReflect<T> || HasFreeReflect<T>;

template <class T, class V>
void ReflectFields(T& object, V& visitor) {
    if constexpr (HasMemberReflect<T>)
        object.Reflect(visitor);
    else
        Reflect(visitor, object);
}

std::string_view RegisteredTypeName(std::type_index type);  // "" when unregistered

namespace detail {

// Checks `j` (a field's JSON value, before it is loaded) against a range; non-numbers are left to
// the field's loader, which reports the type.
void CheckRange(const nlohmann::json& j, const FieldRule& rule, LoadContext& ctx);
template <class F>
struct RangeTraits {
    // Whether the field's JSON is a number, or an array of numbers each to be checked.
    static constexpr bool scalar = std::is_arithmetic_v<F> && !std::is_same_v<F, bool>;
    static constexpr bool list = false;
};
template <class T, class A>
struct RangeTraits<std::vector<T, A>> {
    static constexpr bool scalar = false;
    static constexpr bool list = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;
};
template <int N>
struct RangeTraits<glm::vec<N, float, glm::defaultp>> {
    static constexpr bool scalar = false;
    static constexpr bool list = true;
};

// Loads the fields named in a JSON object; every key must be a field or one of `reserved`.
class JsonLoadVisitor {
public:
    JsonLoadVisitor(const nlohmann::json& object, LoadContext& ctx) : _object(object), _ctx(ctx) {}
    template <class F>
    void operator()(const char* name, F& field) {
        (*this)(name, field, FieldRule{});
    }
    template <class F>
    void operator()(const char* name, F& field, const FieldRule& rule) {
        _names.push_back(name);
        auto it = _object.find(name);
        if (it == _object.end()) {
            if (rule.required) {
                LoadContext::Scope scope(_ctx, name);
                _ctx.Fail("required field (" + FieldTraits<F>::TypeName() + ") is missing");
            }
            return;
        }
        LoadContext::Scope scope(_ctx, name);
        if (rule.required && it->is_null())
            _ctx.Fail("required field (" + FieldTraits<F>::TypeName() + "), got null");
        if (rule.ranged) {
            if constexpr (RangeTraits<F>::scalar) {
                CheckRange(*it, rule, _ctx);
            } else if constexpr (RangeTraits<F>::list) {
                if (it->is_array())
                    for (size_t i = 0; i < it->size(); ++i) {
                        LoadContext::Scope index(_ctx, i);
                        CheckRange((*it)[i], rule, _ctx);
                    }
            } else {
                assert(false && "a range applies to numbers, vectors and lists of numbers");
            }
        }
        FieldTraits<F>::Load(field, *it, _ctx);
    }
    // Fails on the first key that is neither a field nor reserved.
    void CheckUnknown(std::string_view typeName, const std::vector<std::string_view>* reserved) const;

private:
    const nlohmann::json& _object;
    LoadContext& _ctx;
    std::vector<std::string_view> _names;
};

struct FieldPointerCollector {
    std::vector<const void*> pointers;
    template <class F>
    void operator()(const char*, F& field, const FieldRule& = {}) {
        pointers.push_back(&field);
    }
};

// Visits the destination; field i of the destination takes the value of field i of the source
// (the same Reflect lists the same fields in the same order for both).
struct FieldCopier {
    const std::vector<const void*>& source;
    CopyContext& ctx;
    size_t index = 0;
    template <class F>
    void operator()(const char*, F& field, const FieldRule& = {}) {
        FieldTraits<F>::Copy(field, *static_cast<const F*>(source[index++]), ctx);
    }
};

struct FieldInspector {
    std::vector<FieldInfo>& out;
    template <class F>
    void operator()(const char* name, F& field, const FieldRule& = {}) {
        out.push_back({name, FieldTraits<F>::TypeName(), FieldTraits<F>::Text(field), {}});
        if constexpr (std::is_enum_v<F>)
            if (const EnumTable* table = FindEnumTable(typeid(F)))
                for (const auto& entry : table->entries) out.back().options.push_back(entry.first);
    }
};

}  // namespace detail

// Loads `object`'s fields from a JSON object. Keys in `reserved` are left to the caller.
template <class T>
void LoadFields(T& object, const nlohmann::json& j, LoadContext& ctx,
                const std::vector<std::string_view>* reserved = nullptr) {
    if (!j.is_object()) ctx.Fail(std::string("expected an object, got ") + detail::JsonTypeName(j));
    detail::JsonLoadVisitor visitor(j, ctx);
    ReflectFields(object, visitor);
    std::string_view name = RegisteredTypeName(typeid(T));
    visitor.CheckUnknown(name.empty() ? std::string_view("this type") : name, reserved);
}
template <class T>
void CopyFields(T& dst, const T& src, CopyContext& ctx) {
    detail::FieldPointerCollector collect;
    ReflectFields(const_cast<T&>(src), collect);
    detail::FieldCopier copier{collect.pointers, ctx};
    ReflectFields(dst, copier);
}
template <class T>
std::vector<FieldInfo> InspectFields(const T& object) {
    std::vector<FieldInfo> out;
    detail::FieldInspector inspector{out};
    ReflectFields(const_cast<T&>(object), inspector);
    return out;
}

template <>
struct FieldTraits<bool> {
    static std::string TypeName() { return "bool"; }
    static void Load(bool& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.Fail(std::string("expected true or false, got ") + detail::JsonTypeName(j));
        v = j.get<bool>();
    }
    static void Copy(bool& d, const bool& s, CopyContext&) { d = s; }
    static std::string Text(bool v) { return v ? "true" : "false"; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static std::string TypeName() {
        if constexpr (std::is_same_v<T, int>)
            return "int";
        else
            return std::is_signed_v<T> ? "int" + std::to_string(sizeof(T) * 8)
                                       : "uint" + std::to_string(sizeof(T) * 8);
    }
    static void Load(T& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_number_integer())
            ctx.Fail(std::string("expected an integer, got ") + detail::JsonTypeName(j));
        if (j.is_number_unsigned()) {
            const auto u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                ctx.Fail("expected an integer in range of " + TypeName());
            v = static_cast<T>(u);
        } else {
            const auto s = j.get<int64_t>();
            if (s < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                (s > 0 && static_cast<uint64_t>(s) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
                ctx.Fail("expected an integer in range of " + TypeName());
            v = static_cast<T>(s);
        }
    }
    static void Copy(T& d, const T& s, CopyContext&) { d = s; }
    static std::string Text(T v) { return std::to_string(v); }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string TypeName() { return std::is_same_v<T, float> ? "float" : "double"; }
    static void Load(T& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_number()) ctx.Fail(std::string("expected a number, got ") + detail::JsonTypeName(j));
        const double d = j.get<double>();
        if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<T>::max())))
            ctx.Fail("expected a number within the range of " + TypeName() + ", got " + j.dump());
        v = static_cast<T>(d);
    }
    static void Copy(T& d, const T& s, CopyContext&) { d = s; }
    static std::string Text(T v) { return detail::FormatFloat(v); }
};

template <>
struct FieldTraits<std::string> {
    static std::string TypeName() { return "string"; }
    static void Load(std::string& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_string()) ctx.Fail(std::string("expected a string, got ") + detail::JsonTypeName(j));
        v = j.get<std::string>();
    }
    static void Copy(std::string& d, const std::string& s, CopyContext&) { d = s; }
    static std::string Text(const std::string& v) { return detail::QuoteString(v); }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string TypeName() {
        std::string_view n = RegisteredTypeName(typeid(E));
        return n.empty() ? "enum" : std::string(n);
    }
    // A name from the registration, or the underlying integer.
    static void Load(E& v, const nlohmann::json& j, LoadContext& ctx) {
        const detail::EnumTable* table = detail::FindEnumTable(typeid(E));
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int64_t>());
            return;
        }
        if (j.is_string() && table != nullptr) {
            const auto name = j.get<std::string>();
            for (const auto& [n, value] : table->entries)
                if (n == name) {
                    v = static_cast<E>(value);
                    return;
                }
        }
        std::string names;
        if (table != nullptr)
            for (const auto& e : table->entries) names += (names.empty() ? "" : ", ") + e.first;
        ctx.Fail(names.empty() ? std::string("expected an integer (enum without registered names)")
                               : "expected one of " + names + " or an integer");
    }
    static void Copy(E& d, const E& s, CopyContext&) { d = s; }
    static std::string Text(E v) {
        if (const detail::EnumTable* table = detail::FindEnumTable(typeid(E)))
            for (const auto& [n, value] : table->entries)
                if (value == static_cast<int64_t>(v)) return n;
        return std::to_string(static_cast<int64_t>(v));
    }
};

namespace detail {
void LoadFloats(float* out, int minCount, int maxCount, const nlohmann::json& j, LoadContext& ctx,
                const char* what);
}

template <int N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static std::string TypeName() { return "Vector" + std::to_string(N); }
    static void Load(V& v, const nlohmann::json& j, LoadContext& ctx) {
        float f[4] = {0, 0, 0, 0};
        detail::LoadFloats(f, N, N, j, ctx, "numbers");
        for (int i = 0; i < N; ++i) v[i] = f[i];
    }
    static void Copy(V& d, const V& s, CopyContext&) { d = s; }
    static std::string Text(const V& v) {
        std::string s = "(";
        for (int i = 0; i < N; ++i) s += (i ? ", " : "") + detail::FormatFloat(v[i]);
        return s + ")";
    }
};

template <>
struct FieldTraits<Quaternion> {
    static std::string TypeName() { return "Quaternion"; }
    // [x, y, z]: Euler degrees (math::Euler); [x, y, z, w]: components, normalised.
    static void Load(Quaternion& q, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(Quaternion& d, const Quaternion& s, CopyContext&) { d = s; }
    static std::string Text(const Quaternion& q);
};

template <>
struct FieldTraits<Color> {
    static std::string TypeName() { return "Color"; }
    static void Load(Color& c, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(Color& d, const Color& s, CopyContext&) { d = s; }
    static std::string Text(const Color& c);
};

template <class T, class A>
struct FieldTraits<std::vector<T, A>> {
    static std::string TypeName() { return "vector<" + FieldTraits<T>::TypeName() + ">"; }
    static void Load(std::vector<T, A>& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) ctx.Fail(std::string("expected an array, got ") + detail::JsonTypeName(j));
        v.clear();
        v.resize(j.size());  // sized before any element loads, so deferred references stay valid
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope scope(ctx, i);
            FieldTraits<T>::Load(v[i], j[i], ctx);
        }
    }
    static void Copy(std::vector<T, A>& d, const std::vector<T, A>& s, CopyContext& ctx) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) {
            T& dst = d[i];
            FieldTraits<T>::Copy(dst, s[i], ctx);
        }
    }
    static std::string Text(const std::vector<T, A>& v) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + FieldTraits<T>::Text(v[i]);
        return s + "]";
    }
};

// std::vector<bool> packs its bits, so it cannot hand out bool& to the element loader.
template <class A>
struct FieldTraits<std::vector<bool, A>> {
    static std::string TypeName() { return "vector<bool>"; }
    static void Load(std::vector<bool, A>& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) ctx.Fail(std::string("expected an array, got ") + detail::JsonTypeName(j));
        v.assign(j.size(), false);
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope scope(ctx, i);
            bool b = false;
            FieldTraits<bool>::Load(b, j[i], ctx);
            v[i] = b;
        }
    }
    static void Copy(std::vector<bool, A>& d, const std::vector<bool, A>& s, CopyContext&) { d = s; }
    static std::string Text(const std::vector<bool, A>& v) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) s += std::string(i ? ", " : "") + (v[i] ? "true" : "false");
        return s + "]";
    }
};

// Embedded records (plain structs with Reflect that are not scene objects).
template <class T>
struct FieldTraits<T, std::enable_if_t<Reflectable<T> && !std::is_base_of_v<Object, T>>> {
    static std::string TypeName() {
        std::string_view n = RegisteredTypeName(typeid(T));
        return n.empty() ? "record" : std::string(n);
    }
    static void Load(T& v, const nlohmann::json& j, LoadContext& ctx) { LoadFields(v, j, ctx); }
    static void Copy(T& d, const T& s, CopyContext& ctx) { CopyFields(d, s, ctx); }
    static std::string Text(const T& v) {
        std::string s = "{";
        bool first = true;
        for (const FieldInfo& f : InspectFields(v)) {
            s += (first ? "" : ", ") + f.name + "=" + f.value;
            first = false;
        }
        return s + "}";
    }
};

// References by id: "target": "door" names the object or component declared with "id": "door" in
// the same file; null clears. A Ref<Transform> or Ref<SomeComponent> given an object's id takes
// that object's Transform or first SomeComponent.
template <class T>
struct FieldTraits<Ref<T>> {
    static std::string TypeName() {
        if constexpr (std::is_same_v<T, GameObject>)
            return "Ref<GameObject>";
        else if constexpr (std::is_same_v<T, Transform>)
            return "Ref<Transform>";
        else {
            std::string_view n = RegisteredTypeName(typeid(T));
            return "Ref<" + (n.empty() ? std::string("Component") : std::string(n)) + ">";
        }
    }
    static void Load(Ref<T>& ref, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_null()) {
            ref.reset();
            return;
        }
        if (!j.is_string())
            ctx.Fail(std::string("expected an object id (string) or null, got ") + detail::JsonTypeName(j));
        if (!ctx.allowsReferences()) ctx.Fail("object references are allowed only in scenes and templates");
        ctx.DeferReference(j.get<std::string>(),
                           "a reference to " + TypeName().substr(4, TypeName().size() - 5),
                           [&ref](Object* target) { return Bind(ref, target); });
    }
    static void Copy(Ref<T>& d, const Ref<T>& s, CopyContext& ctx) {
        T* src = s.get();
        if (src == nullptr) {
            d.reset();
            return;
        }
        Object* mapped = ctx.Find(src);
        d = mapped != nullptr ? Ref<T>(static_cast<T*>(mapped)) : s;
    }
    static std::string Text(const Ref<T>& r) {
        if (T* p = r.get()) return detail::QuoteString(p->name());
        return r.isDestroyed() ? "(destroyed)" : "null";
    }
    static bool Bind(Ref<T>& ref, Object* target) {
        if (auto* t = dynamic_cast<T*>(target)) {
            ref = Ref<T>(t);
            return true;
        }
        GameObject* go = dynamic_cast<GameObject*>(target);
        if (go == nullptr)
            if (auto* c = dynamic_cast<Component*>(target)) go = &c->gameObject();
        if (go == nullptr) return false;
        if constexpr (std::is_same_v<T, GameObject>) {
            ref = Ref<T>(go);
            return true;
        } else if (T* t = go->GetComponent<T>()) {
            ref = Ref<T>(t);
            return true;
        }
        return false;
    }
};

// Asset references by path relative to the assets folder; null clears.
template <class T>
struct FieldTraits<AssetRef<T>> {
    static std::string TypeName() {
        const std::string* kind = Assets::KindName(typeid(T));
        return "AssetRef<" + (kind ? *kind : std::string("?")) + ">";
    }
    static void Load(AssetRef<T>& ref, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_null()) {
            ref = AssetRef<T>();
            return;
        }
        if (!j.is_string())
            ctx.Fail(std::string("expected an asset path (string) or null, got ") + detail::JsonTypeName(j));
        const std::string path = j.get<std::string>();
        try {
            ref = Assets::LoadRef<T>(path);
        } catch (const AssetError& e) {
            ctx.Fail("a loadable asset at \"" + path + "\" (" + e.what() + ")");
        }
    }
    static void Copy(AssetRef<T>& d, const AssetRef<T>& s, CopyContext&) { d = s; }
    static std::string Text(const AssetRef<T>& r) { return r ? r.path() : "null"; }
};

// ---- type registry ----------------------------------------------------------------------------------
struct TypeInfo {
    std::string name;  // as written in files: "Mover"
    std::type_index type = typeid(void);
    bool isComponent = false;
    // Components: adds a new instance to `owner` (hooks follow the usual AddComponent rules).
    Component* (*add)(GameObject& owner) = nullptr;
    // Pointer to the registered type inside a component of it (for load/copy/inspect).
    void* (*fromComponent)(Component* c) = nullptr;
    void (*load)(void* object, const nlohmann::json& fields, LoadContext& ctx,
                 const std::vector<std::string_view>* reserved) = nullptr;
    void (*copy)(void* dst, const void* src, CopyContext& ctx) = nullptr;
    void (*inspect)(const void* object, std::vector<FieldInfo>& out) = nullptr;
};

class TypeRegistry {
public:
    // Registers a type; a second registration of the same name is an error (logged) and ignored.
    static const TypeInfo* Register(TypeInfo info);
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    // The registered type of a component: its dynamic type, or the nearest registered base is not
    // searched (every instantiable component type registers itself).
    static const TypeInfo* Of(const Component& component);
    static std::vector<const TypeInfo*> All();
};

namespace detail {
std::string_view StripNamespaces(std::string_view qualified);
// For component types without Reflect: only reserved keys may appear.
void LoadNoFields(const nlohmann::json& j, LoadContext& ctx, const std::vector<std::string_view>* reserved);
}  // namespace detail

// Fails when a record file's "$type" names another type.
void CheckRecordType(std::type_index type, const nlohmann::json& j, LoadContext& ctx);

template <class T>
bool RegisterComponent(std::string_view name) {
    static_assert(std::is_base_of_v<Component, T>, "RegisterComponent needs a Component type");
    TypeInfo info;
    info.name = std::string(detail::StripNamespaces(name));
    info.type = typeid(T);
    info.isComponent = true;
    info.add = [](GameObject& owner) -> Component* { return owner.AddComponent<T>(); };
    info.fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
    info.load = [](void* o, const nlohmann::json& j, LoadContext& ctx,
                   const std::vector<std::string_view>* reserved) {
        if constexpr (Reflectable<T>)
            LoadFields(*static_cast<T*>(o), j, ctx, reserved);
        else {
            (void)o;
            detail::LoadNoFields(j, ctx, reserved);
        }
    };
    info.copy = [](void* d, const void* s, CopyContext& ctx) {
        if constexpr (Reflectable<T>)
            CopyFields(*static_cast<T*>(d), *static_cast<const T*>(s), ctx);
        else {
            (void)d;
            (void)s;
            (void)ctx;
        }
    };
    info.inspect = [](const void* o, std::vector<FieldInfo>& out) {
        if constexpr (Reflectable<T>) {
            auto fields = InspectFields(*static_cast<const T*>(o));
            out.insert(out.end(), fields.begin(), fields.end());
        } else {
            (void)o;
            (void)out;
        }
    };
    return TypeRegistry::Register(std::move(info)) != nullptr;
}

// A data record: reflected fields, loadable as an asset (a JSON object of its fields, optionally
// with "$type": "<name>" which must then match).
template <class T>
bool RegisterRecord(std::string_view name) {
    static_assert(Reflectable<T>, "a record type needs Reflect");
    TypeInfo info;
    info.name = std::string(detail::StripNamespaces(name));
    info.type = typeid(T);
    info.load = [](void* o, const nlohmann::json& j, LoadContext& ctx,
                   const std::vector<std::string_view>* reserved) {
        LoadFields(*static_cast<T*>(o), j, ctx, reserved);
    };
    info.copy = [](void* d, const void* s, CopyContext& ctx) {
        CopyFields(*static_cast<T*>(d), *static_cast<const T*>(s), ctx);
    };
    info.inspect = [](const void* o, std::vector<FieldInfo>& out) {
        auto fields = InspectFields(*static_cast<const T*>(o));
        out.insert(out.end(), fields.begin(), fields.end());
    };
    const TypeInfo* registered = TypeRegistry::Register(std::move(info));
    if (registered == nullptr) return false;
    Assets::RegisterKind<T>(registered->name, [](const nlohmann::json& j, LoadContext& ctx) {
        static const std::vector<std::string_view> reserved{"$type"};
        CheckRecordType(typeid(T), j, ctx);
        auto record = std::make_shared<T>();
        LoadFields(*record, j, ctx, &reserved);
        return record;
    });
    return true;
}
// Fields of any component with a registered type (plus "enabled" for behaviours).
std::vector<FieldInfo> InspectComponent(const Component& component);

#define GS_REGISTER_COMPONENT(Type) \
    static const bool GS_CONCAT(gs_component_registered_, __LINE__) = ::engine::RegisterComponent<Type>(#Type)
#define GS_REGISTER_COMPONENT_AS(Type, Name) \
    static const bool GS_CONCAT(gs_component_registered_, __LINE__) = ::engine::RegisterComponent<Type>(Name)
#define GS_REGISTER_RECORD(Type) \
    static const bool GS_CONCAT(gs_record_registered_, __LINE__) = ::engine::RegisterRecord<Type>(#Type)

}  // namespace engine
