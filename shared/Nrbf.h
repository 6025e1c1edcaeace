// The binary object-graph format of the save file (NRBF, the published record format for
// serialized object graphs): a small object model, a writer and a strict reader.
//
// What the model covers: class objects with named, typed members whose values are fixed-width
// primitives (Boolean, Byte, SByte, Int16/32/64, UInt16/32/64, Single, Double), strings, null, or
// another class object. That is all the save records need; arrays, system classes, untyped
// (Object) members, Char/Decimal/DateTime/TimeSpan primitives and remoting records are refused by
// the reader with a reason and cannot be expressed in the model.
//
// Writer: emits the canonical record sequence for such a graph, the one save files use: the
// header (root id 1, header id -1, version 1.0), a BinaryLibrary record before the first class
// record that needs it, one ClassWithMembersAndTypes record per object with full member type
// information, member references to sub-objects, which follow breadth-first in reference order,
// ObjectNull for null members (taking no id), strings inline as BinaryObjectString, and
// MessageEnd. Ids come from one counter shared by objects and libraries, so a default save graph
// gets root 1, library 2 and sub-objects 3 to 7. A class written twice is written in full both
// times (no ClassWithId).
//
// Reader: accepts that layout and the other common encodings of the same graph: ClassWithId
// reusing an earlier record's metadata, class records and strings inline as member values,
// ObjectNullMultiple/ObjectNullMultiple256 runs of null members, libraries and objects in any
// order before MessageEnd. It stops at MessageEnd and ignores whatever follows. Everything else
// is strict: every count and length is checked against the bytes left before anything is
// allocated; ids must be unique (objects and libraries share one id space); every reference must
// resolve to an object of the declared class and library; every object is referenced exactly
// once and reachable from the root, so the result is a tree (no sharing, no cycles) at most
// kMaxDepth levels below the root, however its objects are linked; booleans must be 0 or 1,
// strings valid UTF-8 and class names non-empty. Any violation throws Nrbf::Error naming what was
// wrong and where. The writer refuses exactly those graphs too (too deep, empty class names,
// strings that are not UTF-8), so whatever it writes the reader reads back equal. The reader never creates
// anything but this model: mapping a class name to a C++ type is the caller's job (ClassObject::Expect and
// the typed getters make that strict too).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace Vortell::Nrbf {

// Levels of objects below the root that a graph may have, whether nested inline or linked by
// reference. Save graphs have 1; the bound keeps a hostile stream from building a chain whose
// recursive handling (parsing inline records, comparing, tearing down) would exhaust the stack.
inline constexpr int kMaxDepth = 32;

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// A malformed stream on reading, or a graph the writer cannot express.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The C++ type that carries each supported primitive.
template <class V>
struct PrimitiveOf;
template <>
struct PrimitiveOf<bool> {
    static constexpr PrimitiveType value = PrimitiveType::Boolean;
};
template <>
struct PrimitiveOf<uint8_t> {
    static constexpr PrimitiveType value = PrimitiveType::Byte;
};
template <>
struct PrimitiveOf<int8_t> {
    static constexpr PrimitiveType value = PrimitiveType::SByte;
};
template <>
struct PrimitiveOf<int16_t> {
    static constexpr PrimitiveType value = PrimitiveType::Int16;
};
template <>
struct PrimitiveOf<uint16_t> {
    static constexpr PrimitiveType value = PrimitiveType::UInt16;
};
template <>
struct PrimitiveOf<int32_t> {
    static constexpr PrimitiveType value = PrimitiveType::Int32;
};
template <>
struct PrimitiveOf<uint32_t> {
    static constexpr PrimitiveType value = PrimitiveType::UInt32;
};
template <>
struct PrimitiveOf<int64_t> {
    static constexpr PrimitiveType value = PrimitiveType::Int64;
};
template <>
struct PrimitiveOf<uint64_t> {
    static constexpr PrimitiveType value = PrimitiveType::UInt64;
};
template <>
struct PrimitiveOf<float> {
    static constexpr PrimitiveType value = PrimitiveType::Single;
};
template <>
struct PrimitiveOf<double> {
    static constexpr PrimitiveType value = PrimitiveType::Double;
};

// Size in bytes of a supported primitive, 0 for the ones the model does not carry.
int PrimitiveSize(PrimitiveType type);
const char* PrimitiveName(PrimitiveType type);

// The declared type of a member, as the member type information of a class record carries it.
struct MemberType {
    BinaryType binary = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::Int32;  // Primitive members only
    std::string className;                           // Class members only: "Client.MoneyService"
    std::string library;                             // Class members only: full library name

    static MemberType Primitive(PrimitiveType type) { return {BinaryType::Primitive, type, {}, {}}; }
    static MemberType String() { return {BinaryType::String, PrimitiveType::Int32, {}, {}}; }
    static MemberType Class(std::string className, std::string library) {
        return {BinaryType::Class, PrimitiveType::Int32, std::move(className), std::move(library)};
    }
    std::string Describe() const;  // for error messages: "Int32", "String", "class Client.X"
};

struct ClassObject;

// monostate is null (String and Class members only).
using Value = std::variant<std::monostate, bool, uint8_t, int8_t, int16_t, uint16_t, int32_t, uint32_t,
                           int64_t, uint64_t, float, double, std::string, std::unique_ptr<ClassObject>>;

struct Member {
    std::string name;
    MemberType type;
    Value value;
};

struct ClassObject {
    std::string name;             // full class name, "Client.SaveService"
    std::string library;          // full library name as written; compare with LibrarySimpleName
    std::vector<Member> members;  // in declaration order, which is the order written
    // Where the object's record starts in the stream it was read from (0 when built in code), so
    // a record that does not fit its C++ type can be reported at its byte. Not compared.
    size_t offset = 0;

    ClassObject() = default;
    ClassObject(std::string className, std::string libraryName)
        : name(std::move(className)), library(std::move(libraryName)) {}
    // Tears sub-objects down with a work list instead of recursion, so even a graph built in code
    // deeper than kMaxDepth is freed without touching the stack more than one level.
    ~ClassObject();
    ClassObject(ClassObject&&) noexcept = default;
    ClassObject& operator=(ClassObject&&) noexcept = default;

    // Same class, library and members (names, declared types, values; floats compared bit for bit,
    // sub-objects compared in full).
    friend bool operator==(const ClassObject& a, const ClassObject& b);

    // Building a graph.
    template <class V>
    ClassObject& AddPrimitive(std::string member, V value) {
        members.push_back({std::move(member), MemberType::Primitive(PrimitiveOf<V>::value), Value(value)});
        return *this;
    }
    ClassObject& AddString(std::string member, std::string value);
    ClassObject& AddNullString(std::string member);
    // `child` may be null; the declared type is class `className` of this object's library.
    ClassObject& AddObject(std::string member, std::string className, std::unique_ptr<ClassObject> child);

    // Reading a graph into a record: each check throws Error naming the class and member.
    // Name and library (by simple name) must match, and the members must be exactly `memberNames`
    // (any order, none missing, none unknown, none twice).
    void Expect(std::string_view className, std::string_view librarySimpleName,
                std::span<const std::string_view> memberNames) const;
    void Expect(std::string_view className, std::string_view librarySimpleName,
                std::initializer_list<std::string_view> memberNames) const {
        Expect(className, librarySimpleName, std::span(memberNames.begin(), memberNames.size()));
    }
    const Member* Find(std::string_view member) const;
    const Member& Get(std::string_view member) const;  // throws when missing
    template <class V>
    V GetPrimitive(std::string_view member) const {
        const Member& m = Get(member);
        if (m.type.binary != BinaryType::Primitive || m.type.primitive != PrimitiveOf<V>::value ||
            !std::holds_alternative<V>(m.value)) {
            ThrowWrongType(m, MemberType::Primitive(PrimitiveOf<V>::value));
        }
        return std::get<V>(m.value);
    }
    // The sub-object of a class member, nullptr when the member is null.
    const ClassObject* GetObject(std::string_view member) const;

private:
    [[noreturn]] void ThrowWrongType(const Member& member, const MemberType& expected) const;
};

// Well-formed UTF-8: no overlong forms, surrogates or code points above U+10FFFF.
bool IsValidUtf8(std::string_view s);

// "gatesling, Version=1.0.0.0, Culture=neutral" -> "gatesling" (trimmed).
std::string_view LibrarySimpleName(std::string_view fullName);

// Serializes the graph rooted at `root`. Throws Error when a value does not match its declared
// type, a Class member's child has another class name, or the graph is one Read refuses.
std::vector<uint8_t> Write(const ClassObject& root);

// Parses one stream; the returned object is the root. Throws Error on any malformed input.
ClassObject Read(std::span<const uint8_t> bytes);

}  // namespace Vortell::Nrbf
