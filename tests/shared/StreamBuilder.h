// Builds NRBF byte streams record by record, independently of the writer under test, so a reader
// test can express layouts the writer never produces and a writer test can compare against bytes
// assembled from the format's record definitions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gstest {

// Member of a class record: binary type, then primitive code (Primitive) or class name and
// library id (Class).
struct MemberSpec {
    std::string name;
    uint8_t binary = 0;
    uint8_t primitive = 8;
    std::string className;
    int32_t library = 0;
};

inline MemberSpec Int32Member(std::string name) {
    return {std::move(name), 0, 8, {}, 0};
}
inline MemberSpec BoolMember(std::string name) {
    return {std::move(name), 0, 1, {}, 0};
}
inline MemberSpec StringMember(std::string name) {
    return {std::move(name), 1, 0, {}, 0};
}
inline MemberSpec ClassMember(std::string name, std::string cls, int32_t library) {
    return {std::move(name), 4, 0, std::move(cls), library};
}

class Stream {
public:
    Stream& U8(int v) {
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Stream& I32(int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    // A length-prefixed string with the 7-bit variable-length prefix.
    Stream& Str(std::string_view s) {
        auto n = static_cast<uint32_t>(s.size());
        do {
            U8((n & 0x7f) | (n > 0x7f ? 0x80 : 0));
            n >>= 7;
        } while (n);
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Stream& Raw(std::string_view s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }

    Stream& Header(int32_t root = 1, int32_t major = 1, int32_t minor = 0) {
        return U8(0).I32(root).I32(-1).I32(major).I32(minor);
    }
    Stream& Library(int32_t id, std::string_view name) { return U8(12).I32(id).Str(name); }
    // ClassWithMembersAndTypes up to and including its library id; member values follow.
    Stream& Class(int32_t id, std::string_view name, const std::vector<MemberSpec>& members,
                  int32_t library) {
        U8(5).I32(id).Str(name).I32(static_cast<int32_t>(members.size()));
        for (const auto& m : members) Str(m.name);
        for (const auto& m : members) U8(m.binary);
        for (const auto& m : members) {
            if (m.binary == 0 || m.binary == 7) U8(m.primitive);
            if (m.binary == 4) Str(m.className).I32(m.library);
        }
        return I32(library);
    }
    Stream& ClassWithId(int32_t id, int32_t metadataId) { return U8(1).I32(id).I32(metadataId); }
    Stream& Ref(int32_t id) { return U8(9).I32(id); }
    Stream& Null() { return U8(10); }
    Stream& String(int32_t id, std::string_view s) { return U8(6).I32(id).Str(s); }
    Stream& End() { return U8(11); }

    std::vector<uint8_t> bytes;
};

}  // namespace gstest
