/*
 * Turns a tree of class objects into one byte stream of binary serialization records, starting
 * with a header and closing with an end marker. Write hands the root to a fresh Writer, whose
 * queue holds the objects still to be written. Writing an object emits its libraries, then its
 * class record with types and values; a nested object leaves only a reference in its owner and
 * joins the queue. Ids for objects, libraries and strings come from one shared counter, so the
 * order of the calls decides the numbering. Bad input throws Error, and the partial bytes are
 * dropped with the Writer.
 */
#include <bit>
#include <deque>
#include <map>
#include <string>

#include "engine/core/Compat.h"
#include "shared/Nrbf.h"

namespace Vortell::Nrbf {
namespace {

// Good for one run: the id counter, the library table and the output buffer are not reset
// afterwards.
class Writer {
public:
    std::vector<uint8_t> Run(const ClassObject& root) {
        Byte(RecordType::SerializedStreamHeader);
        // Drawn before anything else, so the root is id 1; the header has to name it before the
        // object itself is written.
        const int32_t rootId = _nextId++;
        Int32(rootId);
        Int32(-1);  // header id: -1 for a plain object graph
        Int32(1);   // major version
        Int32(0);   // minor version
        _pending.push_back({&root, rootId, 0});
        // Breadth-first: an object's sub-objects get their ids while it is written and follow
        // after it in reference order, so ids follow the canonical layout (root 1, library 2, then 3...).
        while (!_pending.empty()) {
            // Copied out rather than bound by reference, because pop_front destroys the queue
            // entry.
            const auto [object, id, depth] = _pending.front();
            _pending.pop_front();
            _depth = depth;
            WriteClass(*object, id);
        }
        Byte(RecordType::MessageEnd);
        return std::move(_out);
    }

private:
    struct Pending {
        const ClassObject* object;
        int32_t id;
        int depth;  // levels below the root
    };

    void Byte(uint8_t v) { _out.push_back(v); }
    void Byte(RecordType v) { _out.push_back(static_cast<uint8_t>(v)); }
    void Byte(BinaryType v) { _out.push_back(static_cast<uint8_t>(v)); }
    void Byte(PrimitiveType v) { _out.push_back(static_cast<uint8_t>(v)); }
    // Emits the low `bytes` bytes, least significant first: 0x0102 in 4 bytes becomes 02 01 00 00.
    void Unsigned(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) _out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Int32(int32_t v) { Unsigned(static_cast<uint32_t>(v), 4); }

    // `what` names the string for the error when it is not valid UTF-8 (the reader refuses those).
    void String(std::string_view s, const std::string& what) {
        // The length must fit a signed 32-bit count, which also keeps the cast below lossless.
        if (s.size() > 0x7fffffffu) throw Error(what + " is too long to write");
        if (!IsValidUtf8(s)) throw Error(what + " is not valid UTF-8");
        // 7-bit variable-length prefix: low groups first, high bit set while more follow.
        auto length = static_cast<uint32_t>(s.size());
        // Length 300 gives AC 02: the low seven bits are 0x2C plus the continuation bit, then 300
        // >> 7 = 2. The test comes last so that an empty string still gets its single 00 byte.
        do {
            uint8_t b = length & 0x7f;
            length >>= 7;
            if (length) b |= 0x80;
            _out.push_back(b);
        } while (length);
        _out.insert(_out.end(), s.begin(), s.end());
    }

    // Writes the library record on first mention only and returns the known id after that. Since
    // it may append a record, it must not be called once a class record has been started.
    int32_t Library(const std::string& name) {
        if (auto it = _libraries.find(name); it != _libraries.end()) return it->second;
        const int32_t id = _nextId++;
        _libraries.emplace(name, id);
        Byte(RecordType::BinaryLibrary);
        Int32(id);
        String(name, "library name");
        return id;
    }

    void WriteClass(const ClassObject& object, int32_t id) {
        if (object.name.empty()) throw Error("cannot write a class without a name");
        // A depth equal to kMaxDepth still passes; the root counts as 0.
        if (_depth > kMaxDepth) {
            throw Error("class " + object.name + " lies deeper than " + std::to_string(kMaxDepth) +
                        " levels below the root");
        }
        const std::string where = "class " + object.name;
        // Every library the record mentions must precede it.
        const int32_t libraryId = Library(object.library);
        // Declared classes count even when the member holds null, since their library id is
        // written with the type information. The `at` lookup further down relies on this loop.
        for (const Member& m : object.members) {
            if (m.type.binary == BinaryType::Class) Library(m.type.library);
        }

        Byte(RecordType::ClassWithMembersAndTypes);
        Int32(id);
        String(object.name, "the name of " + where);
        Int32(static_cast<int32_t>(object.members.size()));
        for (const Member& m : object.members) String(m.name, "a member name of " + where);
        // All type bytes come first, then a second pass adds the details that some types need; the
        // two cannot be merged into one loop.
        for (const Member& m : object.members) Byte(m.type.binary);
        for (const Member& m : object.members) {
            switch (m.type.binary) {
                case BinaryType::Primitive:
                    if (PrimitiveSize(m.type.primitive) == 0) {
                        throw Error("member " + m.name + " of class " + object.name +
                                    " has unsupported type " + m.type.Describe());
                    }
                    Byte(m.type.primitive);
                    break;
                case BinaryType::String:
                    break;
                case BinaryType::Class:
                    if (m.type.className.empty())
                        throw Error("member " + m.name + " of " + where +
                                    " is declared of a class with an empty name");
                    String(m.type.className, "the declared class of member " + m.name + " of " + where);
                    Int32(_libraries.at(m.type.library));
                    break;
                default:
                    throw Error("member " + m.name + " of class " + object.name + " has unsupported type " +
                                m.type.Describe());
            }
        }
        Int32(libraryId);
        // Same member order as the names and types above, because primitive values carry no tag of
        // their own.
        for (const Member& m : object.members) WriteValue(object, m);
    }

    void WriteValue(const ClassObject& owner, const Member& m) {
        auto mismatch = [&] {
            return Error("member " + m.name + " of class " + owner.name + " holds a value that is not " +
                         m.type.Describe());
        };
        switch (m.type.binary) {
            case BinaryType::Primitive:
                std::visit(
                    [&](const auto& v) {
                        using V = std::decay_t<decltype(v)>;
                        if constexpr (std::is_arithmetic_v<V>) {
                            // No conversion is attempted: the held type must match the declared
                            // one exactly, so the width written is the one a reader expects.
                            if (PrimitiveOf<V>::value != m.type.primitive) throw mismatch();
                            if constexpr (std::is_same_v<V, float>) {
                                // Keeps the bit pattern, where a plain cast would convert the
                                // number: 1.5f is 0x3FC00000, written 00 00 C0 3F.
                                Unsigned(std::bit_cast<uint32_t>(v), 4);
                            } else if constexpr (std::is_same_v<V, double>) {
                                Unsigned(std::bit_cast<uint64_t>(v), 8);
                            } else {
                                // Widening sign-extends negatives and only the low bytes are kept,
                                // so a 16-bit -2 comes out as FE FF.
                                Unsigned(static_cast<uint64_t>(v), sizeof(V));
                            }
                        } else {
                            throw mismatch();
                        }
                    },
                    m.value);
                break;
            case BinaryType::String:
                if (std::holds_alternative<std::monostate>(m.value)) {
                    Byte(RecordType::ObjectNull);
                } else if (const auto* s = std::get_if<std::string>(&m.value)) {
                    Byte(RecordType::BinaryObjectString);
                    // Strings use up ids too: if the root has a string and then an object of its
                    // own library, the string gets 3 and the object 4. Equal strings are not
                    // shared; each gets its own record.
                    Int32(_nextId++);
                    String(*s, "the value of member " + m.name + " of class " + owner.name);
                } else {
                    throw mismatch();
                }
                break;
            case BinaryType::Class:
                if (std::holds_alternative<std::monostate>(m.value)) {
                    Byte(RecordType::ObjectNull);  // no id, so the ids after it move down by one
                } else if (const auto* child = std::get_if<std::unique_ptr<ClassObject>>(&m.value);
                           child && *child) {
                    // The record declares the member's exact class, so both name and library must
                    // agree with the object held.
                    if ((*child)->name != m.type.className || (*child)->library != m.type.library) {
                        throw Error("member " + m.name + " of class " + owner.name + " is declared " +
                                    m.type.Describe() + " but holds class " + (*child)->name);
                    }
                    // The id is reserved now and travels with the queue entry, so the reference
                    // here and the later class record carry the same number.
                    const int32_t childId = _nextId++;
                    Byte(RecordType::MemberReference);
                    Int32(childId);
                    // The queue borrows the pointer; the caller's tree must stay alive and
                    // unchanged until Run returns.
                    _pending.push_back({child->get(), childId, _depth + 1});
                } else {
                    // A null unique_ptr also ends up here: an absent object has to be given as
                    // monostate.
                    throw mismatch();
                }
                break;
            default:
                throw mismatch();
        }
    }

    std::vector<uint8_t> _out;
    int32_t _nextId = 1;
    std::map<std::string, int32_t> _libraries;  // full name -> id
    std::deque<Pending> _pending;
    // Set by Run before each WriteClass, so that WriteValue can queue children one level deeper.
    int _depth = 0;  // of the object being written
};

}  // namespace

std::vector<uint8_t> Write(const ClassObject& root) {
    return Writer().Run(root);
}

}  // namespace Vortell::Nrbf
