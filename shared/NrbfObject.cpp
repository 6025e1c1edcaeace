/*
 * Implements the in-memory side of the object graph: building it, looking members up with checks,
 * comparing two graphs and freeing one, plus the UTF-8 and library-name helpers. Comparison and
 * teardown both walk the graph with an explicit work list, so the depth of a graph costs heap
 * memory and not stack. A consumer is expected to call Expect first, which settles the class and
 * its exact member set, and then the getters, which check one member at a time and throw Error on
 * a mismatch.
 */
#include <algorithm>
#include <bit>
#include <string>
#include <utility>

#include "engine/core/Compat.h"
#include "shared/Nrbf.h"

namespace Vortell::Nrbf {

// Decodes one code point per round: the lead byte gives the number of continuation bytes and the
// top bits, and each continuation byte adds six more. The bytes C3 A9 give cp = 3, then 3 << 6 |
// 0x29 = 0xE9, which is accepted. An empty string is valid.
bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1, cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2, cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // The bytes left include the lead byte, so they must outnumber `extra`; this also keeps
        // s[i + k] inside the view.
        if (s.size() - i <= static_cast<size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // Indexed by the number of continuation bytes, kMin holds the smallest code point that
        // needs that length. C0 80 decodes to 0, below 0x80, and is refused as overlong; ED A0 80
        // decodes to 0xD800 and is refused as a surrogate.
        if (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += extra + 1;
    }
    return true;
}

// The reader uses a result of 0 as its test for an unsupported type, and it passes raw stream
// bytes cast to the enum, so values without an enumerator must end in the default too.
int PrimitiveSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
            return 8;
        default:
            return 0;
    }
}

const char* PrimitiveName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
            return "Boolean";
        case PrimitiveType::Byte:
            return "Byte";
        case PrimitiveType::Char:
            return "Char";
        case PrimitiveType::Decimal:
            return "Decimal";
        case PrimitiveType::Double:
            return "Double";
        case PrimitiveType::Int16:
            return "Int16";
        case PrimitiveType::Int32:
            return "Int32";
        case PrimitiveType::Int64:
            return "Int64";
        case PrimitiveType::SByte:
            return "SByte";
        case PrimitiveType::Single:
            return "Single";
        case PrimitiveType::TimeSpan:
            return "TimeSpan";
        case PrimitiveType::DateTime:
            return "DateTime";
        case PrimitiveType::UInt16:
            return "UInt16";
        case PrimitiveType::UInt32:
            return "UInt32";
        case PrimitiveType::UInt64:
            return "UInt64";
        case PrimitiveType::Null:
            return "Null";
        case PrimitiveType::String:
            return "String";
    }
    // Reached for a value that has no enumerator, such as 4.
    return "unknown primitive";
}

std::string MemberType::Describe() const {
    switch (binary) {
        case BinaryType::Primitive:
            return PrimitiveName(primitive);
        case BinaryType::String:
            return "String";
        case BinaryType::Class:
            return "class " + className;
        default:
            return "binary type " + std::to_string(static_cast<int>(binary));
    }
}

// Each object popped from the list gives up its children before it is destroyed, so its own
// destructor run finds nothing to free and nesting stops at one level.
ClassObject::~ClassObject() {
    std::vector<std::unique_ptr<ClassObject>> doomed;
    auto takeChildren = [&doomed](ClassObject& object) {
        for (Member& m : object.members)
            if (auto* child = std::get_if<std::unique_ptr<ClassObject>>(&m.value); child && *child)
                doomed.push_back(std::move(*child));
    };
    takeChildren(*this);
    while (!doomed.empty()) {
        std::unique_ptr<ClassObject> object = std::move(doomed.back());
        doomed.pop_back();
        takeChildren(*object);  // its destructor then finds no children
    }
}

namespace {

// Compares everything but sub-objects on the spot; a pair of sub-objects is queued in `pairs`, so
// true means "equal as far as seen" until the caller has emptied the list.
bool SameValue(const Value& a, const Value& b,
               std::vector<std::pair<const ClassObject*, const ClassObject*>>& pairs) {
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& x) {
            using V = std::decay_t<decltype(x)>;
            const V& y = std::get<V>(b);
            if constexpr (std::is_same_v<V, std::unique_ptr<ClassObject>>) {
                if (!x || !y) return !x && !y;
                pairs.emplace_back(x.get(), y.get());
                return true;
            } else if constexpr (std::is_same_v<V, float>) {
                // Comparing bits makes a NaN equal to an identical NaN and keeps 0.0 and -0.0
                // apart, unlike ==.
                return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y);
            } else if constexpr (std::is_same_v<V, double>) {
                return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y);
            } else {
                return x == y;
            }
        },
        a);
}

// Only the fields that mean something for the binary type count; a String member's leftover
// primitive or class fields are ignored.
bool SameType(const MemberType& a, const MemberType& b) {
    if (a.binary != b.binary) return false;
    if (a.binary == BinaryType::Primitive) return a.primitive == b.primitive;
    if (a.binary == BinaryType::Class) return a.className == b.className && a.library == b.library;
    return true;
}

}  // namespace

// Members are compared by position, so the same members in another order make the objects unequal.
bool operator==(const ClassObject& a, const ClassObject& b) {
    std::vector<std::pair<const ClassObject*, const ClassObject*>> pairs{{&a, &b}};
    while (!pairs.empty()) {
        // Copied out before the pop, because SameValue may append to `pairs` while x and y are
        // still in use.
        const auto [x, y] = pairs.back();
        pairs.pop_back();
        if (x->name != y->name || x->library != y->library || x->members.size() != y->members.size())
            return false;
        for (size_t i = 0; i < x->members.size(); ++i) {
            const Member& m = x->members[i];
            const Member& n = y->members[i];
            if (m.name != n.name || !SameType(m.type, n.type) || !SameValue(m.value, n.value, pairs))
                return false;
        }
    }
    return true;
}

ClassObject& ClassObject::AddString(std::string member, std::string value) {
    members.push_back({std::move(member), MemberType::String(), Value(std::move(value))});
    return *this;
}

ClassObject& ClassObject::AddNullString(std::string member) {
    members.push_back({std::move(member), MemberType::String(), Value()});
    return *this;
}

// The member's declared library is copied from this object now, so `library` has to be set before
// the call.
ClassObject& ClassObject::AddObject(std::string member, std::string className,
                                    std::unique_ptr<ClassObject> child) {
    Value value;
    // A null child stays monostate, the same form the reader leaves for a null member; an empty
    // unique_ptr would be another variant alternative and compare unequal.
    if (child) value = std::move(child);
    members.push_back(
        {std::move(member), MemberType::Class(std::move(className), library), std::move(value)});
    return *this;
}

// Refusing unknown names, repeats and then missing names leaves exactly the expected set, whatever
// its order.
void ClassObject::Expect(std::string_view className, std::string_view librarySimpleName,
                         std::span<const std::string_view> memberNames) const {
    if (name != className) {
        throw Error("expected class " + std::string(className) + ", found class " + name);
    }
    if (LibrarySimpleName(library) != librarySimpleName) {
        throw Error("class " + name + " comes from library \"" + library + "\", expected \"" +
                    std::string(librarySimpleName) + "\"");
    }
    for (size_t i = 0; i < members.size(); ++i) {
        const std::string& m = members[i].name;
        if (std::find(memberNames.begin(), memberNames.end(), m) == memberNames.end()) {
            throw Error("class " + name + " has an unknown member " + m);
        }
        for (size_t j = 0; j < i; ++j) {
            if (members[j].name == m) throw Error("class " + name + " has member " + m + " twice");
        }
    }
    for (std::string_view expected : memberNames) {
        if (!Find(expected)) throw Error("class " + name + " lacks member " + std::string(expected));
    }
}

// Returns the first match, as a pointer into `members` that adding another member may invalidate.
const Member* ClassObject::Find(std::string_view member) const {
    for (const Member& m : members) {
        if (m.name == member) return &m;
    }
    return nullptr;
}

const Member& ClassObject::Get(std::string_view member) const {
    const Member* m = Find(member);
    if (!m) throw Error("class " + name + " lacks member " + std::string(member));
    return *m;
}

// Null is an answer only for a member declared as a class; any other declared type throws, as does
// a class member that holds neither null nor a real object.
const ClassObject* ClassObject::GetObject(std::string_view member) const {
    const Member& m = Get(member);
    if (m.type.binary != BinaryType::Class) ThrowWrongType(m, MemberType::Class("(a class)", {}));
    if (std::holds_alternative<std::monostate>(m.value)) return nullptr;
    const auto* child = std::get_if<std::unique_ptr<ClassObject>>(&m.value);
    if (!child || !*child) ThrowWrongType(m, MemberType::Class("(a class)", {}));
    return child->get();
}

void ClassObject::ThrowWrongType(const Member& member, const MemberType& expected) const {
    throw Error("member " + member.name + " of class " + name + " is " + member.type.Describe() +
                ", expected " + expected.Describe());
}

// Without a comma, find gives npos and the whole name is kept. The result is a view into
// `fullName` and must not outlive it.
std::string_view LibrarySimpleName(std::string_view fullName) {
    std::string_view simple = fullName.substr(0, fullName.find(','));
    while (!simple.empty() && (simple.front() == ' ' || simple.front() == '\t')) simple.remove_prefix(1);
    while (!simple.empty() && (simple.back() == ' ' || simple.back() == '\t')) simple.remove_suffix(1);
    return simple;
}

}  // namespace Vortell::Nrbf
