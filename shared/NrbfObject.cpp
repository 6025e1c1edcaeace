#include <algorithm>
#include <string>

#include "shared/Nrbf.h"

namespace Vortell::Nrbf {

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

ClassObject& ClassObject::AddString(std::string member, std::string value) {
    members.push_back({std::move(member), MemberType::String(), Value(std::move(value))});
    return *this;
}

ClassObject& ClassObject::AddNullString(std::string member) {
    members.push_back({std::move(member), MemberType::String(), Value()});
    return *this;
}

ClassObject& ClassObject::AddObject(std::string member, std::string className,
                                    std::unique_ptr<ClassObject> child) {
    Value value;
    if (child) value = std::move(child);
    members.push_back(
        {std::move(member), MemberType::Class(std::move(className), library), std::move(value)});
    return *this;
}

void ClassObject::Expect(std::string_view className, std::string_view librarySimpleName,
                         std::initializer_list<std::string_view> memberNames) const {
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

std::string_view LibrarySimpleName(std::string_view fullName) {
    std::string_view simple = fullName.substr(0, fullName.find(','));
    while (!simple.empty() && (simple.front() == ' ' || simple.front() == '\t')) simple.remove_prefix(1);
    while (!simple.empty() && (simple.back() == ' ' || simple.back() == '\t')) simple.remove_suffix(1);
    return simple;
}

}  // namespace Vortell::Nrbf
