/*
 * Checks the Nrbf reader against hand-built byte streams and the writer against graphs built in
 * memory. Small helpers produce record fragments that are joined into whole streams, so a case can
 * swap or drop one piece of a good stream. The refusal tables pair a builder with a part of the
 * expected error text, so a case passes only when it is refused for the right reason. RichGraph
 * serves both the round trip and the damage test, which feeds the reader cut and bit-flipped
 * copies of the written bytes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "shared/Nrbf.h"
#include "tests/shared/StreamBuilder.h"

namespace {

using gstest::BoolMember;
using gstest::ClassMember;
using gstest::Int32Member;
using gstest::Stream;
using gstest::StringMember;
using Vortell::Nrbf::ClassObject;
namespace Nrbf = Vortell::Nrbf;

// Root A (id 1) {x: Int32 = 7, b: class B} -> B (id 3) {y: Boolean = true}, library 2.
Stream RootA() {
    // Stops after the member declarations and is not readable by itself. The caller appends the
    // values in declaration order, first an Int32 for x, then a reference, an inline record or a
    // null for b.
    return Stream().Header().Library(2, "lib").Class(1, "A", {Int32Member("x"), ClassMember("b", "B", 2)}, 2);
}
// The last byte is the value of y. Choosing the id places the same record elsewhere in the id
// space: B(2) after RootA collides with library 2, which the duplicate id case relies on.
Stream B(int32_t id) {
    return Stream().Class(id, "B", {BoolMember("y")}, 2).U8(1);
}
// Records follow each other without padding, so joining the bytes joins the streams. Member calls
// bind tighter than +, so a trailing .End() applies to the last operand alone unless the sum is in
// parentheses.
Stream operator+(Stream a, const Stream& b) {
    a.bytes.insert(a.bytes.end(), b.bytes.begin(), b.bytes.end());
    return a;
}
Stream Good() {
    // Ref(3) comes before object 3 has been read, so even this plain stream makes the reader
    // resolve a forward reference.
    return (RootA().I32(7).Ref(3) + B(3)).End();
}

void ExpectGoodGraph(const ClassObject& a) {
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.GetPrimitive<int32_t>("x"), 7);
    const ClassObject* b = a.GetObject("b");
    // ASSERT_NE leaves this helper only, not the calling test. It is here so that the lines below
    // never dereference null.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, "B");
    EXPECT_TRUE(b->GetPrimitive<bool>("y"));
}

TEST(NrbfRead, AcceptsTheCommonEncodingsOfOneGraph) {
    // The first three streams differ only in where B stands: after the root, before it, or in the
    // place of the member value. The fourth shows that reading stops at the message end record and
    // ignores what follows.
    const std::vector<std::pair<const char*, Stream>> cases = {
        {"references, sub-object after root", Good()},
        {"sub-object before the root",
         Stream().Header().Library(2, "lib") + B(3) +
             Stream().Class(1, "A", {Int32Member("x"), ClassMember("b", "B", 2)}, 2).I32(7).Ref(3).End()},
        {"sub-object inline as the member value", RootA().I32(7) + B(3) + Stream().End()},
        {"trailing bytes after the message end", Good().Raw("left over from an older, longer save")},
    };
    for (const auto& [name, stream] : cases) {
        SCOPED_TRACE(name);
        ExpectGoodGraph(Nrbf::Read(stream.bytes));
    }
}

TEST(NrbfRead, ClassWithIdAndNullRunsAndLibraryVersions) {
    // Two B objects share one metadata record; four class members nulled by two kinds of runs.
    const Stream s = Stream()
                         .Header()
                         .Library(2, "lib, Version=1.2.3.4, Culture=neutral")
                         .Class(1, "A",
                                {ClassMember("b1", "B", 2), ClassMember("b2", "B", 2),
                                 ClassMember("n1", "B", 2), ClassMember("n2", "B", 2), StringMember("n3"),
                                 ClassMember("n4", "B", 2), StringMember("s")},
                                2)
                         .Ref(3)
                         .Ref(4)
                         .U8(13)
                         .U8(3)  // ObjectNullMultiple256: n1, n2, n3
                         .U8(14)
                         .I32(1)  // ObjectNullMultiple: n4
                         .String(5, "héllo") +
                     B(3) + Stream().ClassWithId(4, 3).U8(0).End();
    const ClassObject a = Nrbf::Read(s.bytes);
    EXPECT_EQ(Nrbf::LibrarySimpleName(a.library), "lib");
    // Object 4 borrows the metadata of object 3 but brings its own value byte, 0 against 1.
    // Differing results show that only the layout is shared, not the data.
    EXPECT_TRUE(a.GetObject("b1")->GetPrimitive<bool>("y"));
    EXPECT_FALSE(a.GetObject("b2")->GetPrimitive<bool>("y"));
    EXPECT_EQ(a.GetObject("b2")->name, "B");
    for (const char* n : {"n1", "n2", "n3", "n4"})
        EXPECT_TRUE(std::holds_alternative<std::monostate>(a.Get(n).value)) << n;
    EXPECT_EQ(std::get<std::string>(a.Get("s").value), "héllo");
}

TEST(NrbfRead, RejectsMalformedStreamsWithAReason) {
    // Completes a root whose values are already written with object 3 and the message end, leaving
    // the reference under test as the only flaw.
    auto withB = [](const Stream& s) { return s + B(3) + Stream().End(); };
    const std::vector<std::tuple<const char*, std::function<Stream()>, const char*>> cases = {
        {"empty", [] { return Stream(); }, "empty stream"},
        {"not a stream", [] { return Stream().Raw("PK\3\4 zip?"); }, "not a serialization stream"},
        {"format version", [] { return Stream().Header(1, 2, 0).End(); }, "unsupported format version 2.0"},
        {"no message end", [] { return Stream().Header().Library(2, "lib") + B(1); },
         "stream ends inside a record"},
        {"root missing", [] { return Stream().Header(5).Library(2, "lib") + B(1) + Stream().End(); },
         "root object 5 is missing"},
        {"dangling reference", [&] { return withB(RootA().I32(7).Ref(9)); },
         "refers to object 9, which does not exist"},
        {"duplicate id", [] { return RootA().I32(7).Ref(2) + B(2) + Stream().End(); }, "id 2 is used twice"},
        {"reference back to the root",
         [] {
             // The sole member of object 1 refers to id 1 itself.
             return Stream()
                 .Header()
                 .Library(2, "lib")
                 .Class(1, "A", {ClassMember("a", "A", 2)}, 2)
                 .Ref(1)
                 .End();
         },
         "refers back to the root"},
        {"shared object",
         [] {
             // A parent owns its sub-objects through unique_ptr, so the model is a tree and one
             // object cannot sit under both b1 and b2.
             return Stream()
                        .Header()
                        .Library(2, "lib")
                        .Class(1, "A", {ClassMember("b1", "B", 2), ClassMember("b2", "B", 2)}, 2)
                        .Ref(3)
                        .Ref(3) +
                    B(3) + Stream().End();
         },
         "object 3 is referenced more than once"},
        {"orphaned cycle",
         [] {
             // The root's member is null while objects 3 and 4 refer to each other. Each is
             // referenced exactly once, so the check for shared objects cannot catch them; only
             // reachability from the root does.
             return Stream()
                 .Header()
                 .Library(2, "lib")
                 .Class(1, "A", {ClassMember("c", "C", 2)}, 2)
                 .Null()
                 .Class(3, "C", {ClassMember("c", "C", 2)}, 2)
                 .Ref(4)
                 .ClassWithId(4, 3)
                 .Ref(3)
                 .End();
         },
         "2 object(s) not reachable from the root"},
        {"referenced object of another class",
         [&] { return RootA().I32(7).Ref(3) + Stream().Class(3, "Z", {BoolMember("y")}, 2).U8(1).End(); },
         "is declared class B but object 3 is class Z"},
        {"string where a class is declared", [] { return RootA().I32(7).String(3, "B").End(); },
         "a string as the value of member b of class A"},
        {"unknown record type", [] { return Stream().Header().U8(51); }, "unknown record type 51"},
        {"array record", [] { return Stream().Header().U8(15).I32(3).I32(1).U8(8).I32(0).End(); },
         "array record"},
        {"system class record", [] { return Stream().Header().U8(4).I32(1).Str("System.X").I32(0).End(); },
         "system class record"},
        {"string length beyond the stream",
         [] {
             // The length prefix carries seven bits per byte, lowest first: four 0xff bytes give
             // 28 one bits and 0x07 adds three more, making 2147483647. Only the three bytes of
             // "lib" remain. In the next case the fifth byte also has its continuation bit set,
             // which asks for a sixth.
             return Stream().Header().U8(12).I32(2).U8(0xff).U8(0xff).U8(0xff).U8(0xff).U8(0x07).Raw("lib");
         },
         "length 2147483647 of a library name exceeds the 3 bytes left"},
        {"length prefix of six bytes",
         [] { return Stream().Header().U8(12).I32(2).U8(0xff).U8(0xff).U8(0xff).U8(0xff).U8(0xff).U8(0x01); },
         "length prefix of a library name is out of range"},
        {"huge member count",
         [] { return Stream().Header().Library(2, "lib").U8(5).I32(1).Str("A").I32(0x7fffffff).Raw("xyz"); },
         "member count 2147483647 does not fit"},
        {"negative member count",
         [] { return Stream().Header().Library(2, "lib").U8(5).I32(1).Str("A").I32(-1).End(); },
         "member count -1"},
        {"boolean that is not 0 or 1",
         [&] { return RootA().I32(7).Ref(3) + Stream().Class(3, "B", {BoolMember("y")}, 2).U8(2).End(); },
         "boolean member y holds 2"},
        {"unknown library", [] { return Stream().Header().Class(1, "A", {}, 9).End(); },
         "unknown library id 9"},
        {"unknown class metadata", [] { return Stream().Header().ClassWithId(1, 7).End(); },
         "class metadata id 7 is unknown"},
        {"unsupported primitive",
         [] {
             return Stream()
                 .Header()
                 .Library(2, "lib")
                 .Class(1, "A", {{"d", 0, 5, {}, 0}}, 2)
                 .Raw("1.5")
                 .End();
         },
         "primitive type 5 (Decimal, not supported)"},
        {"untyped member",
         [] {
             // The null value fits any object member, so the refusal must come from the declared
             // type.
             return Stream().Header().Library(2, "lib").Class(1, "A", {{"o", 2, 0, {}, 0}}, 2).Null().End();
         },
         "binary type 2 (not supported)"},
        {"null run longer than the members", [] { return RootA().I32(7).U8(13).U8(2).End(); },
         "a run of 2 nulls does not fit"},
        {"member name not UTF-8",
         [] {
             // 0xc3 opens a two-byte UTF-8 sequence, but "(" is not a continuation byte.
             return Stream().Header().Library(2, "lib").Class(1, "A", {Int32Member("\xc3(")}, 2).I32(0).End();
         },
         "a member name is not valid UTF-8"},
        {"empty class name", [] { return Stream().Header().Library(2, "lib").Class(1, "", {}, 2).End(); },
         "empty class name"},
        {"member declared of an unnamed class",
         [] {
             // With a null value there is no unnamed object in the stream, only a declaration that
             // names no class.
             return Stream()
                 .Header()
                 .Library(2, "lib")
                 .Class(1, "A", {ClassMember("b", "", 2)}, 2)
                 .Null()
                 .End();
         },
         "declared of a class with an empty name"},
        {"inline nesting without end",
         [] {
             Stream s = Stream().Header().Library(2, "lib");
             // Writes 59 records, each the inline value of the one before. Ids run 1, 4, 5 up to
             // 61, so none meets library id 2. The chain is never closed, so the expected reason
             // also shows that the depth limit strikes before the end of the stream is reached.
             for (int id = 1; id < 60; ++id)
                 s.Class(id == 1 ? 1 : id + 2, "N", {ClassMember("n", "N", 2)}, 2);
             return s;
         },
         "objects nested deeper than 32"},
    };
    for (const auto& [name, build, reason] : cases) {
        SCOPED_TRACE(name);
        // Built outside the try block, so an error thrown while building fails the test instead of
        // passing for a refusal.
        const Stream s = build();
        try {
            Nrbf::Read(s.bytes);
            // Records the failure without throwing, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const Nrbf::Error& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(reason));
        }
    }
}

// Root N (id 1) and `levels` more N objects below it, each linked to the next by a member
// reference; the metadata is shared through ClassWithId so a long chain stays small.
Stream ReferenceChain(int levels) {
    Stream s = Stream().Header().Library(2, "lib").Class(1, "N", {ClassMember("n", "N", 2)}, 2);
    // Each Ref fills the member of the previous object and the ClassWithId after it opens the next
    // one. For two levels that gives Ref 3, object 3, Ref 4, object 4, and the final Null closes
    // object 4. Ids start at 3 because the root and the library hold 1 and 2.
    for (int i = 0; i < levels; ++i) s.Ref(i + 3).ClassWithId(i + 3, 1);
    return s.Null().End();
}

TEST(NrbfRead, TotalDepthIsBoundedHoweverObjectsAreLinked) {
    // A chain by reference is not nested while parsing, so only the depth of the resolved tree
    // can refuse it; 60,000 levels would once overflow the stack when the tree was freed.
    const ClassObject deepest = Nrbf::Read(ReferenceChain(Nrbf::kMaxDepth).bytes);
    const ClassObject* at = &deepest;
    int below = 0;
    while ((at = at->GetObject("n")) != nullptr) ++below;
    // Exactly kMaxDepth levels below the root must still load; the loop below starts at the first
    // depth that must not.
    EXPECT_EQ(below, Nrbf::kMaxDepth);
    for (int levels : {Nrbf::kMaxDepth + 1, 60000}) {
        SCOPED_TRACE(levels);
        try {
            Nrbf::Read(ReferenceChain(levels).bytes);
            ADD_FAILURE() << "accepted";
        } catch (const Nrbf::Error& e) {
            // The limit is written out as 32 in the expected texts here and in both refusal
            // tables, so changing kMaxDepth means changing them too.
            EXPECT_THAT(e.what(), ::testing::HasSubstr("deeper than 32 levels below the root"));
        }
    }
}

TEST(NrbfWrite, RefusesEveryGraphTheReaderRefuses) {
    auto deep = [] {
        ClassObject root("N", "lib");
        ClassObject* tail = &root;
        for (int i = 0; i < 1'000'000; ++i) {  // freed without recursion when it goes out of scope
            auto next = std::make_unique<ClassObject>("N", "lib");
            // The address is taken before the move, which leaves next null. It stays valid because
            // moving a unique_ptr does not move the object it owns.
            ClassObject* raw = next.get();
            tail->AddObject("n", "N", std::move(next));
            tail = raw;
        }
        return root;
    };
    // The Add calls return a reference to the temporary, so std::move is needed to carry it into
    // the return value. The bad bytes differ in kind: 0xff never occurs in UTF-8, ed a0 80 encodes
    // a surrogate, and c0 80 is an overlong form of zero.
    const std::vector<std::tuple<const char*, std::function<ClassObject()>, const char*>> cases = {
        {"string value not UTF-8", [] { return std::move(ClassObject("A", "lib").AddString("s", "\xff")); },
         "the value of member s of class A is not valid UTF-8"},
        {"member name not UTF-8",
         [] { return std::move(ClassObject("A", "lib").AddPrimitive("\xc3(", int32_t{1})); },
         "a member name of class A is not valid UTF-8"},
        {"class name not UTF-8", [] { return ClassObject("A\xed\xa0\x80", "lib"); }, "is not valid UTF-8"},
        {"library name not UTF-8", [] { return ClassObject("A", "lib\xc0\x80"); },
         "library name is not valid UTF-8"},
        {"unnamed sub-object",
         [] {
             // The declared class and the object's own name agree, both being empty, so this is
             // not a mismatch: the empty name itself is refused.
             return std::move(
                 ClassObject("A", "lib").AddObject("b", "", std::make_unique<ClassObject>("", "lib")));
         },
         "declared of a class with an empty name"},
        {"member declared of an unnamed class",
         [] { return std::move(ClassObject("A", "lib").AddObject("b", "", nullptr)); },
         "declared of a class with an empty name"},
        {"deeper than the reader reads", deep, "lies deeper than 32 levels below the root"},
    };
    for (const auto& [name, build, reason] : cases) {
        SCOPED_TRACE(name);
        const ClassObject graph = build();
        try {
            Nrbf::Write(graph);
            ADD_FAILURE() << "written";
        } catch (const Nrbf::Error& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(reason));
        }
    }
}

// A graph with every value kind the model carries.
ClassObject RichGraph() {
    auto child = std::make_unique<ClassObject>("Ns.Child", "other, Version=3.0");
    // 200 bytes exceed the 127 that fit a one-byte length prefix, so the prefix becomes c8 01.
    child->AddPrimitive("big", std::numeric_limits<int64_t>::min()).AddString("label", std::string(200, 'x'));
    ClassObject root("Ns.Root", "lib");
    // Values sit where a mix-up of sign or width would show: 250 read as signed would be -6, 65000
    // would be -536, and 4000000000 does not fit an int32_t.
    root.AddPrimitive("flag", true)
        .AddPrimitive("u8", uint8_t{250})
        .AddPrimitive("s8", int8_t{-5})
        .AddPrimitive("s16", int16_t{-300})
        .AddPrimitive("u16", uint16_t{65000})
        .AddPrimitive("s32", int32_t{-123456789})
        .AddPrimitive("u32", uint32_t{4000000000u})
        .AddPrimitive("u64", std::numeric_limits<uint64_t>::max())
        .AddPrimitive("f", 1.5f)
        .AddPrimitive("d", -0.1)
        .AddString("name", "gate ✓")
        .AddNullString("none")
        .AddObject("empty", "Ns.Child", nullptr);
    // Added by hand because AddObject has no parameter for the library of the declared class, and
    // the child's library differs from the root's.
    root.members.push_back(
        {"child", Nrbf::MemberType::Class("Ns.Child", "other, Version=3.0"), std::move(child)});
    return root;
}

TEST(NrbfWrite, RoundTripsEveryValueKind) {
    const ClassObject back = Nrbf::Read(Nrbf::Write(RichGraph()));
    EXPECT_EQ(back.name, "Ns.Root");
    EXPECT_TRUE(back.GetPrimitive<bool>("flag"));
    EXPECT_EQ(back.GetPrimitive<uint8_t>("u8"), 250);
    EXPECT_EQ(back.GetPrimitive<int8_t>("s8"), -5);
    EXPECT_EQ(back.GetPrimitive<int16_t>("s16"), -300);
    EXPECT_EQ(back.GetPrimitive<uint16_t>("u16"), 65000);
    EXPECT_EQ(back.GetPrimitive<int32_t>("s32"), -123456789);
    EXPECT_EQ(back.GetPrimitive<uint32_t>("u32"), 4000000000u);
    EXPECT_EQ(back.GetPrimitive<uint64_t>("u64"), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(back.GetPrimitive<float>("f"), 1.5f);
    // Exact comparison is right even though -0.1 has no exact binary form, since both sides must
    // hold the same double.
    EXPECT_EQ(back.GetPrimitive<double>("d"), -0.1);
    EXPECT_EQ(std::get<std::string>(back.Get("name").value), "gate ✓");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(back.Get("none").value));
    // A null class member gives a null pointer, while asking for an object where a primitive is
    // stored throws, as the last check of this test shows.
    EXPECT_EQ(back.GetObject("empty"), nullptr);
    const ClassObject* child = back.GetObject("child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->library, "other, Version=3.0");
    EXPECT_EQ(child->GetPrimitive<int64_t>("big"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(std::get<std::string>(child->Get("label").value),
              std::string(200, 'x'));  // two-byte length prefix
    // Asking for the wrong type is an error, not a reinterpretation.
    EXPECT_THROW(back.GetPrimitive<int32_t>("u32"), Nrbf::Error);
    EXPECT_THROW(back.GetObject("s32"), Nrbf::Error);
}

TEST(NrbfWrite, RefusesValuesThatContradictTheirDeclaredType) {
    // AddPrimitive takes the declared type from the C++ type of its argument, so a contradiction
    // can only be made by pushing the member directly. Here a bool sits in an Int32 member.
    ClassObject wrongPrimitive("A", "lib");
    wrongPrimitive.members.push_back(
        {"x", Nrbf::MemberType::Primitive(Nrbf::PrimitiveType::Int32), Nrbf::Value(true)});
    EXPECT_THROW(Nrbf::Write(wrongPrimitive), Nrbf::Error);

    // The member is declared as class B but holds an object of class C.
    ClassObject wrongClass("A", "lib");
    wrongClass.AddObject("b", "B", std::make_unique<ClassObject>("C", "lib"));
    EXPECT_THROW(Nrbf::Write(wrongClass), Nrbf::Error);

    // Null is allowed for string and class members, but an Int32 always needs a value.
    ClassObject nullPrimitive("A", "lib");
    nullPrimitive.members.push_back(
        {"x", Nrbf::MemberType::Primitive(Nrbf::PrimitiveType::Int32), Nrbf::Value()});
    EXPECT_THROW(Nrbf::Write(nullPrimitive), Nrbf::Error);
}

// Damaged copies of a valid stream: every truncation must be refused, and no bit flip may crash
// or read out of bounds (the sanitizer build turns any such slip into a failure).
TEST(NrbfRead, DamagedStreamsFailCleanly) {
    const std::vector<uint8_t> valid = Nrbf::Write(RichGraph());
    // Runs from the empty stream to one that lacks only its last byte. The full length is left out
    // because it is valid.
    for (size_t n = 0; n < valid.size(); ++n) {
        const std::vector<uint8_t> cut(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(Nrbf::Read(cut), Nrbf::Error) << "prefix of " << n << " bytes";
    }
    for (size_t i = 0; i < valid.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            // A fresh copy each time keeps the damage to a single bit.
            std::vector<uint8_t> flipped = valid;
            flipped[i] ^= static_cast<uint8_t>(1u << bit);
            try {
                // Only Nrbf::Error is caught, so any other exception escapes and fails the test.
                Nrbf::Read(flipped);  // may still be valid, e.g. a changed value byte
            } catch (const Nrbf::Error&) {
            }
        }
    }
}

}  // namespace
