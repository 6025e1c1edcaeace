/*
 * Parses a byte stream into a ClassObject tree in two phases. The first reads records in order up
 * to MessageEnd, storing every library, string and object under its id and noting each non-null
 * string or object member as a link, since a reference may point to a record further on. The
 * second, Resolve, checks all links against the stored entries, proves that they form one tree,
 * and only then moves the values into their owners. All reads go through one cursor that checks
 * the bytes left first, and any violation throws, so no partial graph is returned.
 */
#include <bit>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Compat.h"
#include "shared/Nrbf.h"

namespace Vortell::Nrbf {
namespace {

// Class records nested as member values are parsed recursively; the bound (the graph's own depth
// bound) keeps a hostile stream from exhausting the stack while parsing. The depth of the whole
// tree, references included, is checked once every link is known (Resolve).
constexpr int kMaxInlineDepth = kMaxDepth;

// Member types as stored in a class record; class members keep the library id so that a
// reference can be checked against the object it lands on.
struct StoredType {
    // Goes into the finished object's Member, with the library already given by name.
    MemberType type;
    int32_t libraryId = 0;  // Class members only
};

// The layout of one class, shared by the record that defines it and every ClassWithId that reuses
// it. `memberNames` and `types` run in parallel, one entry per member.
struct ClassMeta {
    std::string name;
    std::vector<std::string> memberNames;
    std::vector<StoredType> types;
    int32_t libraryId = 0;
};

// Whatever an id can stand for. Libraries, objects and strings share one map, so an id repeated
// across kinds is caught as well.
struct Entry {
    enum class Kind { Library, Class, String } kind = Kind::Class;
    std::unique_ptr<ClassObject> object;  // Class; moved into its referrer once everything checks out
    std::string text;                     // String value, or Library name
    std::string className;                // Class
    int32_t libraryId = 0;                // Class
    int32_t parent = 0;                   // id of the one object that refers to it; 0 while none
};

// A member value that stands for another object, by reference or inline.
struct Link {
    int32_t ownerId;
    ClassObject* owner;  // heap object, stays put while unique_ptrs to it move
    // Index into owner->members.
    size_t member;
    int32_t targetId;
    StoredType declared;
};

// Good for a single Run: the cursor, the maps and the links are never reset, and Resolve empties
// the entries.
class Reader {
public:
    // Keeps only a view, so the bytes must stay alive until Run returns.
    explicit Reader(std::span<const uint8_t> bytes) : _bytes(bytes) {}

    ClassObject Run() {
        if (_bytes.empty()) Fail("empty stream", 0);
        const uint8_t first = U8();
        if (first != static_cast<uint8_t>(RecordType::SerializedStreamHeader)) {
            Fail("not a serialization stream: first record type " + std::to_string(first), 0);
        }
        // Just noted here; whether such an object exists and is a class is known only after all
        // records are read.
        _rootId = I32();
        I32();  // header id: no meaning for a plain object graph
        const size_t versionAt = _pos;
        const int32_t major = I32();
        const int32_t minor = I32();
        if (major != 1 || minor != 0) {
            Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor),
                 versionAt);
        }
        // Each round consumes at least the type byte, and reading past the end throws, so the loop
        // ends even when MessageEnd is absent.
        for (;;) {
            const size_t at = _pos;
            const uint8_t type = U8();
            if (type == static_cast<uint8_t>(RecordType::MessageEnd)) break;
            TopLevelRecord(type, at);
        }
        return Resolve();
    }

private:
    [[noreturn]] void Fail(const std::string& what, size_t at) const {
        throw Error(what + " at byte " + std::to_string(at));
    }

    // Cannot wrap, because the cursor moves only after a check and so never passes the end.
    size_t Left() const { return _bytes.size() - _pos; }

    // Compares `n` with what is left instead of adding it to the cursor, so a huge `n` cannot
    // overflow the test.
    void Need(size_t n, const char* what) const {
        if (Left() < n) {
            Fail(std::string("stream ends inside ") + what + " (needs " + std::to_string(n) + " bytes, " +
                     std::to_string(Left()) + " left)",
                 _pos);
        }
    }

    uint8_t U8(const char* what = "a record") {
        Need(1, what);
        return _bytes[_pos++];
    }

    // Assembles a little-endian number of 1 to 8 bytes independently of the host's byte order: 39
    // 30 00 00 gives 0x39 | 0x30 << 8 = 12345.
    uint64_t Unsigned(int size, const char* what) {
        Need(static_cast<size_t>(size), what);
        uint64_t v = 0;
        for (int i = 0; i < size; ++i) v |= static_cast<uint64_t>(_bytes[_pos + i]) << (8 * i);
        _pos += static_cast<size_t>(size);
        return v;
    }

    int32_t I32(const char* what = "a record") {
        return static_cast<int32_t>(static_cast<uint32_t>(Unsigned(4, what)));
    }

    // The length prefix carries seven bits per byte, lowest first, and a set top bit means another
    // byte follows. AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
    std::string String(const char* what) {
        const size_t at = _pos;
        uint32_t length = 0;
        for (int i = 0;; ++i) {
            const uint8_t b = U8(what);
            // The fifth byte is shifted by 28, so just three of its bits fit a length of at most
            // 2^31 - 1. The mask also refuses its continuation bit, which ends the loop here at
            // the latest.
            if (i == 4 && (b & 0xf8) != 0)
                Fail(std::string("length prefix of ") + what + " is out of range", at);
            length |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
        }
        // Checked before the string is built, so a false length costs no allocation.
        if (length > Left()) {
            Fail(std::string("length ") + std::to_string(length) + " of " + what + " exceeds the " +
                     std::to_string(Left()) + " bytes left",
                 at);
        }
        std::string s(reinterpret_cast<const char*>(_bytes.data() + _pos), length);
        _pos += length;
        if (!IsValidUtf8(s)) Fail(std::string(what) + " is not valid UTF-8", at);
        return s;
    }

    // Registers an entry under its id. Id 0 is refused because Entry::parent uses 0 for "no
    // referrer yet"; negative ids are accepted.
    void Claim(int32_t id, size_t at, Entry entry) {
        if (id == 0) Fail("object id 0", at);
        if (!_entries.emplace(id, std::move(entry)).second)
            Fail("id " + std::to_string(id) + " is used twice", at);
    }

    // Looks only at what has been read so far, so a BinaryLibrary record has to precede any class
    // record or member type that names it. The returned reference stays valid while further
    // entries are added, as map nodes do not move.
    const std::string& LibraryName(int32_t id, size_t at) const {
        auto it = _entries.find(id);
        if (it == _entries.end() || it->second.kind != Entry::Kind::Library) {
            Fail("unknown library id " + std::to_string(id), at);
        }
        return it->second.text;
    }

    void TopLevelRecord(uint8_t type, size_t at) {
        switch (static_cast<RecordType>(type)) {
            case RecordType::BinaryLibrary: {
                const int32_t id = I32();
                Entry e;
                e.kind = Entry::Kind::Library;
                e.text = String("a library name");
                Claim(id, at, std::move(e));
                return;
            }
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::ClassWithId:
                // Inline depth starts again at 0 for each top-level record.
                ClassRecord(type, at, 0);
                return;
            case RecordType::BinaryObjectString:
                // The returned id is not needed here; a MemberReference elsewhere has to pick the
                // string up, or Resolve reports it as unreachable.
                StringRecord(at);
                return;
            default:
                Unsupported(type, at, "at the top level");
        }
    }

    // Both callers end here for a record that cannot stand at `where`. Types that are fine in
    // another place are reported by number: a MemberReference between objects reads "record type 9
    // at the top level".
    [[noreturn]] void Unsupported(uint8_t type, size_t at, const char* where) const {
        std::string what;
        switch (static_cast<RecordType>(type)) {
            case RecordType::SerializedStreamHeader:
                what = "a second stream header";
                break;
            case RecordType::SystemClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
                what = "a system class record (not supported)";
                break;
            case RecordType::ClassWithMembers:
                what = "a class record without member types (not supported)";
                break;
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                what = "an array record (not supported)";
                break;
            case RecordType::MethodCall:
            case RecordType::MethodReturn:
                what = "a remoting record (not supported)";
                break;
            case RecordType::MemberPrimitiveTyped:
            case RecordType::MemberReference:
            case RecordType::ObjectNull:
            case RecordType::ObjectNullMultiple:
            case RecordType::ObjectNullMultiple256:
            case RecordType::BinaryObjectString:
            case RecordType::ClassWithId:
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::BinaryLibrary:
            case RecordType::MessageEnd:
                what = "record type " + std::to_string(type);
                break;
            default:
                what = "unknown record type " + std::to_string(type);
                break;
        }
        Fail(what + " " + where, at);
    }

    // Expects the type byte to be consumed already. The text is parked in the entry, and Resolve
    // moves it to its member, so inline and referenced strings take the same path.
    int32_t StringRecord(size_t at) {
        const int32_t id = I32();
        Entry e;
        e.kind = Entry::Kind::String;
        e.text = String("a string value");
        Claim(id, at, std::move(e));
        return id;
    }

    // Member count, names, binary types and additional type information of a class record.
    std::shared_ptr<ClassMeta> Metadata(size_t at) {
        // The data is stored by column and not by member: all names, then all binary types, then
        // the extra type information. That is why three loops follow. With 20 bytes left, a count
        // of up to 10 passes the check below.
        const int32_t count = I32("a member count");
        // Each member needs at least a one-byte name and a one-byte type: bound before reserving.
        if (count < 0 || static_cast<size_t>(count) > Left() / 2) {
            Fail("member count " + std::to_string(count) + " does not fit the " + std::to_string(Left()) +
                     " bytes left",
                 at);
        }
        auto meta = std::make_shared<ClassMeta>();
        meta->memberNames.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) meta->memberNames.push_back(String("a member name"));
        std::vector<BinaryType> binary;
        binary.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            const size_t typeAt = _pos;
            const uint8_t b = U8("member types");
            const auto& memberName = meta->memberNames[static_cast<size_t>(i)];
            switch (static_cast<BinaryType>(b)) {
                case BinaryType::Primitive:
                case BinaryType::String:
                case BinaryType::Class:
                    binary.push_back(static_cast<BinaryType>(b));
                    break;
                case BinaryType::Object:
                case BinaryType::SystemClass:
                case BinaryType::ObjectArray:
                case BinaryType::StringArray:
                case BinaryType::PrimitiveArray:
                    Fail(
                        "member " + memberName + " has binary type " + std::to_string(b) + " (not supported)",
                        typeAt);
                default:
                    Fail("member " + memberName + " has unknown binary type " + std::to_string(b), typeAt);
            }
        }
        meta->types.resize(static_cast<size_t>(count));
        // Primitive members carry one extra byte and class members a name and a library id; String
        // members carry nothing, so no byte may be read for them.
        for (size_t i = 0; i < binary.size(); ++i) {
            StoredType& t = meta->types[i];
            t.type.binary = binary[i];
            const size_t infoAt = _pos;
            if (binary[i] == BinaryType::Primitive) {
                const uint8_t p = U8("member type information");
                t.type.primitive = static_cast<PrimitiveType>(p);
                // Refuses known but unsupported types and unknown numbers alike, so MemberValue
                // can count on a size from 1 to 8.
                if (PrimitiveSize(t.type.primitive) == 0) {
                    Fail("member " + meta->memberNames[i] + " has primitive type " + std::to_string(p) +
                             " (" + PrimitiveName(t.type.primitive) + ", not supported)",
                         infoAt);
                }
            } else if (binary[i] == BinaryType::Class) {
                t.type.className = String("a member class name");
                if (t.type.className.empty())
                    Fail("member " + meta->memberNames[i] + " is declared of a class with an empty name",
                         infoAt);
                t.libraryId = I32("member type information");
                // The name is for the finished model; the id is kept beside it because Resolve
                // compares libraries by id.
                t.type.library = LibraryName(t.libraryId, infoAt);
            }
        }
        return meta;
    }

    // Reads one object whose type byte is already consumed, from the top level or as a member
    // value, and returns its id so that the caller can link to it. Recursion runs through
    // MemberValue, which passes depth + 1.
    int32_t ClassRecord(uint8_t type, size_t at, int depth) {
        if (depth > kMaxInlineDepth)
            Fail("objects nested deeper than " + std::to_string(kMaxInlineDepth), at);
        const int32_t id = I32();
        std::shared_ptr<const ClassMeta> meta;
        if (type == static_cast<uint8_t>(RecordType::ClassWithId)) {
            // Must be the id of an earlier record that carried its metadata in full; the id of
            // another ClassWithId is not in `_metadata`.
            const int32_t metadataId = I32();
            auto it = _metadata.find(metadataId);
            if (it == _metadata.end())
                Fail("class metadata id " + std::to_string(metadataId) + " is unknown", at);
            meta = it->second;
        } else {
            std::string name = String("a class name");
            if (name.empty()) Fail("a class record with an empty class name", at);
            std::shared_ptr<ClassMeta> fresh = Metadata(at);
            fresh->name = std::move(name);
            fresh->libraryId = I32("a class record");
            // Called for its check alone: it throws when the id is not a library read before.
            LibraryName(fresh->libraryId, at);
            meta = fresh;
        }

        auto object = std::make_unique<ClassObject>(meta->name, LibraryName(meta->libraryId, at));
        object->offset = at;
        // The object moves into its entry below, but only the unique_ptr moves; the heap object
        // keeps its address, so this pointer and the links' owner pointers stay good.
        ClassObject* raw = object.get();
        Entry e;
        e.kind = Entry::Kind::Class;
        e.className = meta->name;
        e.libraryId = meta->libraryId;
        e.object = std::move(object);
        // Claimed before the members are read, so a nested object that repeats this id is refused.
        // The metadata is registered early too, which lets a nested object of the same class use
        // ClassWithId.
        Claim(id, at, std::move(e));
        if (type != static_cast<uint8_t>(RecordType::ClassWithId)) _metadata.emplace(id, meta);

        // Every member is created as null before any value is read, so ObjectNull and null runs
        // have nothing to store, and links can address members by index.
        raw->members.reserve(meta->memberNames.size());
        for (size_t i = 0; i < meta->memberNames.size(); ++i) {
            raw->members.push_back({meta->memberNames[i], meta->types[i].type, Value()});
        }
        int64_t nulls = 0;  // members still covered by an ObjectNullMultiple run
        for (size_t i = 0; i < meta->memberNames.size(); ++i) {
            const StoredType& t = meta->types[i];
            // With a run of 3 read at member 0, `nulls` becomes 2, members 1 and 2 are skipped
            // without reading a byte, and member 3 reads its own value.
            if (t.type.binary != BinaryType::Primitive && nulls > 0) {
                --nulls;
                continue;
            }
            // Primitives cannot be null and have no record of their own, so a run reaching one
            // means the stream and the metadata disagree.
            if (nulls > 0) Fail("a run of nulls covers primitive member " + meta->memberNames[i], _pos);
            MemberValue(*meta, i, id, *raw, depth, nulls);
        }
        if (nulls > 0) Fail("a run of nulls runs past the last member of class " + meta->name, _pos);
        return id;
    }

    // Reads the value of member `i`. Primitives and nulls are settled at once; strings and objects
    // become links for Resolve. `nulls` is set to the number of members after this one that the
    // same run covers.
    void MemberValue(const ClassMeta& meta, size_t i, int32_t ownerId, ClassObject& owner, int depth,
                     int64_t& nulls) {
        const StoredType& t = meta.types[i];
        Value& slot = owner.members[i].value;
        const size_t at = _pos;
        const std::string where = "as the value of member " + meta.memberNames[i] + " of class " + meta.name;
        // Primitive values are bare bytes with no record type in front, so the declared type alone
        // decides how many to read.
        if (t.type.binary == BinaryType::Primitive) {
            const int size = PrimitiveSize(t.type.primitive);
            const uint64_t raw = Unsigned(size, "a member value");
            // The cast in each case picks the variant alternative, and GetPrimitive insists on the
            // exact one, so a value stored with a neighbouring integer type would be refused
            // later.
            switch (t.type.primitive) {
                case PrimitiveType::Boolean:
                    if (raw > 1)
                        Fail("boolean member " + meta.memberNames[i] + " holds " + std::to_string(raw), at);
                    slot = raw == 1;
                    break;
                case PrimitiveType::Byte:
                    slot = static_cast<uint8_t>(raw);
                    break;
                case PrimitiveType::SByte:
                    slot = static_cast<int8_t>(static_cast<uint8_t>(raw));
                    break;
                case PrimitiveType::Int16:
                    slot = static_cast<int16_t>(static_cast<uint16_t>(raw));
                    break;
                case PrimitiveType::UInt16:
                    slot = static_cast<uint16_t>(raw);
                    break;
                case PrimitiveType::Int32:
                    slot = static_cast<int32_t>(static_cast<uint32_t>(raw));
                    break;
                case PrimitiveType::UInt32:
                    slot = static_cast<uint32_t>(raw);
                    break;
                case PrimitiveType::Int64:
                    slot = static_cast<int64_t>(raw);
                    break;
                case PrimitiveType::UInt64:
                    slot = raw;
                    break;
                case PrimitiveType::Single:
                    // Taken over as bits, not converted, so NaN payloads and the sign of zero
                    // survive.
                    slot = std::bit_cast<float>(static_cast<uint32_t>(raw));
                    break;
                case PrimitiveType::Double:
                    slot = std::bit_cast<double>(raw);
                    break;
                default:
                    Fail("unsupported primitive", at);  // rejected with the metadata already
            }
            return;
        }
        const uint8_t type = U8("a member value");
        switch (static_cast<RecordType>(type)) {
            case RecordType::ObjectNull:
                return;
            case RecordType::ObjectNullMultiple256:
            case RecordType::ObjectNullMultiple: {
                const int64_t count = type == static_cast<uint8_t>(RecordType::ObjectNullMultiple)
                                          ? I32("a null run")
                                          : U8("a null run");
                // The run includes the current member: of 5 members at i = 2, at most 3 are left.
                // Testing for less than 1 first keeps a negative count away from the unsigned
                // cast.
                if (count < 1 || static_cast<uint64_t>(count) > meta.memberNames.size() - i) {
                    Fail("a run of " + std::to_string(count) + " nulls does not fit the members of class " +
                             meta.name,
                         at);
                }
                nulls = count - 1;
                return;
            }
            case RecordType::MemberReference: {
                // The target may not have been read yet, so neither its existence nor its type is
                // checked here.
                const int32_t target = I32("a member reference");
                _links.push_back({ownerId, &owner, i, target, t});
                return;
            }
            case RecordType::BinaryObjectString:
                // An inline record shows its kind right away, so a mismatch can be reported at its
                // byte; whether a class record has the declared class and library is left to
                // Resolve.
                if (t.type.binary != BinaryType::String) Fail("a string " + where, at);
                _links.push_back({ownerId, &owner, i, StringRecord(at), t});
                return;
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::ClassWithId:
                if (t.type.binary != BinaryType::Class) Fail("a class record " + where, at);
                // The nested record is parsed in full before this link is appended, so the links
                // inside it come earlier in `_links`. Resolve does not depend on that order.
                _links.push_back({ownerId, &owner, i, ClassRecord(type, at, depth + 1), t});
                return;
            default:
                Unsupported(type, at, where.c_str());
        }
    }

    // Runs in three passes whose order matters: check each link, walk from the root to prove a
    // tree within the depth limit, then move values. Moving earlier would empty entries that the
    // checks still read. Errors here name objects and members in place of a byte position.
    ClassObject Resolve() {
        auto root = _entries.find(_rootId);
        if (root == _entries.end()) throw Error("root object " + std::to_string(_rootId) + " is missing");
        if (root->second.kind != Entry::Kind::Class) {
            throw Error("root object " + std::to_string(_rootId) + " is not a class object");
        }
        // Holds pointers into `_links`, which is safe because no link is added after parsing.
        std::multimap<int32_t, const Link*> children;  // owner id -> links
        for (const Link& link : _links) {
            const std::string member =
                "member " + link.owner->members[link.member].name + " of class " + link.owner->name;
            auto it = _entries.find(link.targetId);
            if (it == _entries.end()) {
                throw Error(member + " refers to object " + std::to_string(link.targetId) +
                            ", which does not exist");
            }
            Entry& target = it->second;
            // Libraries are matched by id, so two library records with the same name under
            // different ids count as different.
            const bool fits = link.declared.type.binary == BinaryType::String
                                  ? target.kind == Entry::Kind::String
                                  : target.kind == Entry::Kind::Class &&
                                        target.className == link.declared.type.className &&
                                        target.libraryId == link.declared.libraryId;
            if (!fits) {
                const std::string found = target.kind == Entry::Kind::Class    ? "class " + target.className
                                          : target.kind == Entry::Kind::String ? std::string("a string")
                                                                               : std::string("a library");
                throw Error(member + " is declared " + link.declared.type.Describe() + " but object " +
                            std::to_string(link.targetId) + " is " + found);
            }
            // The root's parent is 0 like that of any unreferenced object, so the test below would
            // let one reference to it pass, and the walk from the root would come back to its
            // start.
            if (link.targetId == _rootId) throw Error(member + " refers back to the root object (a cycle)");
            if (target.parent != 0) {
                throw Error("object " + std::to_string(link.targetId) + " is referenced more than once");
            }
            // Never 0, since Claim refuses that id, so a set parent reliably marks a target as
            // taken.
            target.parent = link.ownerId;
            children.emplace(link.ownerId, &link);
        }
        // Every object has one referrer and the root none, so all objects reachable from the root
        // means the graph is a tree; anything left over is an orphan or sits on a cycle.
        size_t objects = 0;
        // Strings count as objects here and libraries do not, because no member can refer to a
        // library.
        for (const auto& [id, e] : _entries) objects += e.kind != Entry::Kind::Library;
        size_t reached = 0;
        // Finite without a visited set: each target has one referrer and the root none, so no id
        // is pushed twice.
        std::vector<std::pair<int32_t, int>> stack{{_rootId, 0}};  // id, levels below the root
        while (!stack.empty()) {
            const auto [id, depth] = stack.back();
            stack.pop_back();
            ++reached;
            auto [first, last] = children.equal_range(id);
            for (auto it = first; it != last; ++it) {
                const int32_t child = it->second->targetId;
                // Only class objects are limited. An object 32 levels down may still hold strings,
                // which have no children to recurse into, but not another object.
                if (depth >= kMaxDepth && _entries.at(child).kind == Entry::Kind::Class) {
                    throw Error("object " + std::to_string(child) + " lies deeper than " +
                                std::to_string(kMaxDepth) + " levels below the root");
                }
                stack.emplace_back(child, depth + 1);
            }
        }
        // Two objects that refer only to each other pass the single-referrer test, yet the walk
        // misses them: with the root that makes 3 objects and 1 reached, so 2 are reported.
        if (reached != objects) {
            throw Error(std::to_string(objects - reached) + " object(s) not reachable from the root");
        }
        // Each target has exactly one link by now, so nothing is moved from twice. Owners may
        // themselves have moved into their parent already; the pointer in the link still finds
        // them.
        for (const Link& link : _links) {
            Entry& target = _entries.at(link.targetId);
            Value& slot = link.owner->members[link.member].value;
            if (target.kind == Entry::Kind::String) {
                slot = std::move(target.text);
            } else {
                slot = std::move(target.object);
            }
        }
        // The root is moved out last, when its members already own the whole tree beneath it.
        return std::move(*root->second.object);
    }

    std::span<const uint8_t> _bytes;
    size_t _pos = 0;
    int32_t _rootId = 0;
    // An ordered map whose nodes stay put, which the references handed out by LibraryName and the
    // iterator to the root rely on.
    std::map<int32_t, Entry> _entries;
    std::map<int32_t, std::shared_ptr<const ClassMeta>> _metadata;  // class record id -> its metadata
    std::vector<Link> _links;
};

}  // namespace

// The result owns copies of all its text, so `bytes` may be released once this returns.
ClassObject Read(std::span<const uint8_t> bytes) {
    return Reader(bytes).Run();
}

}  // namespace Vortell::Nrbf
