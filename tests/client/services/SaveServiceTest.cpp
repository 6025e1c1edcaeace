/*
 * Pins the save format and the load path of SaveService from both ends: the bytes written for a
 * known state, and the state that comes back from good, partial, damaged or out-of-range files.
 * ExpectedDefaultStream spells out the stream by hand, and the layout, library and bad-file tests
 * compare with it or cut and patch copies of it, so a change of format starts there. Tests that go
 * through the disk use Save and Load in the temporary data folder of the base fixture, with
 * WriteRaw and ReadRaw reaching the file behind the service. Nrbf::Read and FromNrbf are called
 * directly where the raw parse result or its exception matters, since Load turns a failure into
 * defaults.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <tuple>

#include "client/services/SaveService.h"
#include "engine/core/Log.h"
#include "tests/shared/StreamBuilder.h"
#include "tests/shared/TempDataDir.h"

namespace {

using Client::SaveService;
using gstest::Stream;
namespace Nrbf = Vortell::Nrbf;

// A length-prefixed string whose one-byte prefix is spelled out, so the expected bytes below do
// not depend on any encoder.
Stream& Lps(Stream& s, int length, std::string_view text) {
    // A non-fatal check, because the ASSERT macros return nothing and cannot be used in a function
    // that returns a Stream. It catches a miscounted length in the table below.
    EXPECT_EQ(static_cast<size_t>(length), text.size()) << text;
    // One byte is enough for the prefix as long as the text is under 128 bytes; the longest name
    // here has 22. The stream is returned so that a call can be chained on.
    return s.U8(length).Raw(text);
}

// The stream of a new save (balance 0, upgrades 0, level 0, 2 unlocked items, experience 0, consent
// flag false), record by record.
std::vector<uint8_t> ExpectedDefaultStream() {
    // Object ids run through the whole stream: the root is 1, the library 2, the five sub-records
    // 3 to 7. Integers are four bytes, low byte first, so every number has a fixed width and
    // changing a value never moves the bytes after it.
    Stream s;
    // These 17 bytes and the 5 that open the library record make up the 22 that the library name
    // test keeps unchanged.
    s.U8(0x00).I32(1).I32(-1).I32(1).I32(0);                  // header: root 1, header -1, version 1.0
    Lps(s.U8(0x0c).I32(2), 9, "gatesling");                   // binary library 2
    // The root lists its five members in a fixed order: first all names, then all type bytes, then
    // the class name and library of each. The references at the end follow the same order, so
    // moving one member means moving it in all four places.
    Lps(s.U8(0x05).I32(1), 18, "Client.SaveService").I32(5);  // class with members and types, id 1
    Lps(s, 12, "moneyService");
    Lps(s, 12, "upgradeSaves");
    Lps(s, 10, "levelSaves");
    Lps(s, 11, "playerSaves");
    Lps(s, 15, "netServiceSaves");
    s.U8(4).U8(4).U8(4).U8(4).U8(4);  // binary type Class, five times
    Lps(s, 19, "Client.MoneyService").I32(2);
    Lps(s, 19, "Client.UpgradeSaves").I32(2);
    Lps(s, 17, "Client.LevelSaves").I32(2);
    Lps(s, 18, "Client.PlayerSaves").I32(2);
    Lps(s, 22, "Client.NetServiceSaves").I32(2);
    s.I32(2);                                                            // library id
    s.U8(9).I32(3).U8(9).I32(4).U8(9).I32(5).U8(9).I32(6).U8(9).I32(7);  // member references

    // Each sub-record repeats its class name and declares its own members, under the id the root
    // refers to: 3 here, then 4, 5, 6 and 7 in the order of the references.
    Lps(s.U8(0x05).I32(3), 19, "Client.MoneyService").I32(2);
    Lps(s, 7, "isDirty");
    Lps(s, 7, "_amount");
    // The kinds of all members come first, then the primitive type of each, then the library, and
    // only then the values.
    s.U8(0).U8(0).U8(1).U8(8).I32(2);  // Primitive Boolean, Primitive Int32, library 2
    // The flag takes a single byte and the balance four, so this record ends in five zero bytes.
    s.U8(0).I32(0);

    Lps(s.U8(0x05).I32(4), 19, "Client.UpgradeSaves").I32(3);
    Lps(s, 10, "unitsLevel");
    Lps(s, 7, "hpLevel");
    Lps(s, 11, "damageLevel");
    s.U8(0).U8(0).U8(0).U8(8).U8(8).U8(8).I32(2);
    s.I32(0).I32(0).I32(0);

    Lps(s.U8(0x05).I32(5), 17, "Client.LevelSaves").I32(1);
    Lps(s, 5, "level");
    s.U8(0).U8(8).I32(2).I32(0);

    Lps(s.U8(0x05).I32(6), 18, "Client.PlayerSaves").I32(2);
    Lps(s, 14, "openUnitsCount");
    Lps(s, 10, "experience");
    s.U8(0).U8(0).U8(8).U8(8).I32(2);
    // The one number in a new save that is not zero: two units are open from the start.
    s.I32(2).I32(0);

    Lps(s.U8(0x05).I32(7), 22, "Client.NetServiceSaves").I32(1);
    Lps(s, 15, "isGdrpFirstShow");
    s.U8(0).U8(1).I32(2).U8(0);

    s.U8(0x0b);  // message end
    return s.bytes;
}

// A bare SaveService has null sub-records, which would be written as nulls. FillDefaults creates
// them, so callers may dereference all five at once.
SaveService Defaults() {
    SaveService save;
    save.FillDefaults();
    return save;
}

// The pointers are checked before the values, as a missing record would otherwise be dereferenced.
// A fatal failure here leaves only this helper; the calling test runs on.
void ExpectDefaults(const SaveService& save) {
    ASSERT_TRUE(save.moneyService && save.upgradeSaves && save.levelSaves && save.playerSaves &&
                save.netServiceSaves);
    EXPECT_EQ(save.moneyService->amount(), 0);
    EXPECT_EQ(save.upgradeSaves->unitsLevel + save.upgradeSaves->hpLevel + save.upgradeSaves->damageLevel, 0);
    EXPECT_EQ(save.levelSaves->level, 0);
    EXPECT_EQ(save.playerSaves->openUnitsCount, 2);
    EXPECT_EQ(save.playerSaves->experience, 0);
    EXPECT_FALSE(save.netServiceSaves->isGdrpFirstShow);
}

// Looks for the needle as one unbroken run of bytes, so the order and closeness of the records are
// checked too, not just their presence.
bool Contains(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

class SaveServiceTest : public gstest::TempDataDirTest {};

TEST_F(SaveServiceTest, DefaultStateHasTheExactLayout) {
    EXPECT_EQ(Nrbf::Write(Defaults().ToNrbf()), ExpectedDefaultStream());
}

// A missing file is the normal first start and not a fault: nothing is logged. Load creates the
// folder but no file, so the file appears only once the game reaches a save point.
TEST_F(SaveServiceTest, FirstStartGivesDefaultsAndTheFileComesWithTheFirstSave) {
    engine::ScopedLogCapture log;
    const auto save = SaveService::Load();
    ExpectDefaults(*save);
    EXPECT_TRUE(log.sink().Lines().empty());
    EXPECT_TRUE(std::filesystem::is_directory(Folder()));
    EXPECT_FALSE(std::filesystem::exists(File()));
    save->Save();
    EXPECT_EQ(ReadRaw(), ExpectedDefaultStream());
}

// The stored numbers all differ, so two fields swapped on the way out or in would show up. They
// also lie inside the permitted ranges; otherwise Load would mend them.
TEST_F(SaveServiceTest, ValuesSurviveASaveAndLoad) {
    SaveService save = Defaults();
    save.moneyService->amount(1234);
    save.upgradeSaves->unitsLevel = 1;
    save.upgradeSaves->hpLevel = 2;
    save.upgradeSaves->damageLevel = 3;
    save.levelSaves->level = 17;
    save.playerSaves->openUnitsCount = 5;
    save.playerSaves->experience = 99;
    save.netServiceSaves->isGdrpFirstShow = true;
    save.Save();

    const auto back = SaveService::Load();
    EXPECT_EQ(back->moneyService->amount(), 1234);
    EXPECT_TRUE(back->moneyService->isDirty);  // stored like every field
    EXPECT_EQ(back->upgradeSaves->unitsLevel, 1);
    EXPECT_EQ(back->upgradeSaves->hpLevel, 2);
    EXPECT_EQ(back->upgradeSaves->damageLevel, 3);
    EXPECT_EQ(back->levelSaves->level, 17);
    EXPECT_EQ(back->playerSaves->openUnitsCount, 5);
    EXPECT_EQ(back->playerSaves->experience, 99);
    EXPECT_TRUE(back->netServiceSaves->isGdrpFirstShow);
}

// Null and default are different states. The stream keeps nulls, FromNrbf returns them as null
// pointers, and only Load fills the gaps, leaving the records that were present alone.
TEST_F(SaveServiceTest, EmptySubRecordsAreNullsAndOnlyTheyGetDefaults) {
    SaveService partial;
    partial.upgradeSaves = std::make_unique<Client::UpgradeSaves>();
    partial.upgradeSaves->hpLevel = 4;
    partial.playerSaves = std::make_unique<Client::PlayerSaves>();
    partial.playerSaves->openUnitsCount = 3;
    partial.netServiceSaves = std::make_unique<Client::NetServiceSaves>();
    partial.netServiceSaves->isGdrpFirstShow = true;
    const std::vector<uint8_t> bytes = Nrbf::Write(partial.ToNrbf());

    // moneyService and levelSaves are ObjectNull without ids; the references after them move down.
    EXPECT_TRUE(Contains(bytes, Stream().I32(2).Null().Ref(3).Null().Ref(4).Ref(5).bytes));
    // With moneyService absent, upgradeSaves takes id 3 in place of 4. Likewise netServiceSaves,
    // the third record present, gets 5 in place of 7.
    EXPECT_TRUE(Contains(bytes, Stream().U8(5).I32(3).U8(19).Raw("Client.UpgradeSaves").bytes));
    EXPECT_TRUE(Contains(bytes, Stream().U8(5).I32(5).U8(22).Raw("Client.NetServiceSaves").bytes));

    const auto read = SaveService::FromNrbf(Nrbf::Read(bytes));
    EXPECT_EQ(read->moneyService, nullptr);
    EXPECT_EQ(read->levelSaves, nullptr);

    WriteRaw(bytes);
    const auto loaded = SaveService::Load();
    ASSERT_TRUE(loaded->moneyService && loaded->levelSaves);
    EXPECT_EQ(loaded->moneyService->amount(), 0);
    EXPECT_EQ(loaded->levelSaves->level, 0);
    EXPECT_EQ(loaded->upgradeSaves->hpLevel, 4);
    EXPECT_EQ(loaded->playerSaves->openUnitsCount, 3);
    EXPECT_TRUE(loaded->netServiceSaves->isGdrpFirstShow);
    EXPECT_EQ(ReadRaw(), bytes);  // defaults are not written back by Load
}

// Bytes behind the message end are ignored. The file is a whole new stream followed by the tail of
// an older one, as left when a stream is written over a longer file without cutting it; level 3
// must come from the front part.
TEST_F(SaveServiceTest, NewerShorterStreamOverAnOlderLongerOneLoads) {
    SaveService save = Defaults();
    save.levelSaves->level = 3;
    std::vector<uint8_t> file = Nrbf::Write(save.ToNrbf());
    SaveService older = Defaults();
    older.moneyService->amount(999999);
    const std::vector<uint8_t> old = Nrbf::Write(older.ToNrbf());
    file.insert(file.end(), old.begin() + 40, old.end());
    WriteRaw(file);
    EXPECT_EQ(SaveService::Load()->levelSaves->level, 3);
}

TEST_F(SaveServiceTest, LibraryIsMatchedBySimpleName) {
    const std::vector<uint8_t> valid = ExpectedDefaultStream();
    // Rebuilds the stream with another library name. The old name takes 10 bytes, a prefix and 9
    // letters, so copying resumes at 22 + 10 = 32; Str writes a new prefix to fit the new length.
    auto withLibrary = [&](std::string_view name) {
        std::vector<uint8_t> bytes(valid.begin(), valid.begin() + 22);  // header and library id
        Stream s;
        s.Str(name);
        bytes.insert(bytes.end(), s.bytes.begin(), s.bytes.end());
        bytes.insert(bytes.end(), valid.begin() + 22 + 10, valid.end());
        return bytes;
    };
    // The name counts up to the comma, so version details do not matter, while a longer name that
    // merely begins the same way is refused.
    EXPECT_NO_THROW(
        SaveService::FromNrbf(Nrbf::Read(withLibrary("gatesling, Version=2.1.0.0, Culture=neutral"))));
    EXPECT_THROW(SaveService::FromNrbf(Nrbf::Read(withLibrary("gatesling-mod"))), Nrbf::Error);
}

// Every way a file can be bad ends the same way: deleted, one error line, defaults, no crash.
TEST_F(SaveServiceTest, BadFilesAreDeletedLoggedAndReplacedByDefaults) {
    const std::vector<uint8_t> valid = ExpectedDefaultStream();
    // Patches the first match only. The text must occur in the stream, or string::replace throws.
    // Replacements of equal length leave the prefixes valid, so the reader meets the wrong name
    // itself and not a broken layout.
    auto replace = [&](std::string_view from, std::string_view to) {
        std::string text(valid.begin(), valid.end());
        text.replace(text.find(from), from.size(), to);
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    // The reference and id cases are built with an explicit length of 5 because their patterns
    // contain zero bytes. Reference 7 turned into 8 points at nothing, turned into 6 it gives two
    // members one object, and renaming record 7 to 6 defines that id twice.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"garbage", {'\x13', '\x37', 'g', 'a', 'r', 'b', 'a', 'g', 'e'}},
        {"foreign root class", replace("Client.SaveService", "Client.SaveServicf")},
        {"foreign member class", replace("Client.MoneyService", "Hostile.MoneyServic")},
        {"foreign member", replace("_amount", "_amounT")},
        {"huge length prefix", replace(std::string("\x12") + "Client.SaveService",
                                       std::string("\xff\xff\xff\xff\x07") + "Client.SaveServ")},
        {"dangling reference", replace(std::string("\x09\x07\0\0\0", 5), std::string("\x09\x08\0\0\0", 5))},
        {"shared reference", replace(std::string("\x09\x07\0\0\0", 5), std::string("\x09\x06\0\0\0", 5))},
        {"duplicate id", replace(std::string("\x05\x07\0\0\0", 5), std::string("\x05\x06\0\0\0", 5))},
    };
    // Covers each possible cut, from the empty file to one that lacks just the final message end
    // byte.
    for (size_t n = 0; n < valid.size(); ++n) {
        cases.push_back({"truncated to " + std::to_string(n) + " bytes", {valid.begin(), valid.begin() + n}});
    }
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        WriteRaw(bytes);
        engine::ScopedLogCapture log;
        const auto save = SaveService::Load();
        ExpectDefaults(*save);
        EXPECT_EQ(log->Count("SaveUtility: ErrorLoad gs"), 1);
        EXPECT_EQ(log.sink().Lines().at(0).text, "SaveUtility: ErrorLoad gs");
        EXPECT_EQ(log.sink().Lines().at(0).level, engine::LogLevel::Error);
        EXPECT_FALSE(std::filesystem::exists(File()));
    }
    // The next save point writes a valid file again.
    SaveService::Load()->Save();
    EXPECT_EQ(ReadRaw(), valid);
}

// Tries each single-bit change of a valid stream. Nrbf::Error is the only exception accepted;
// another type, such as a failed huge allocation, would leave the loop and fail the test.
TEST_F(SaveServiceTest, BitFlipsNeverCrashTheLoad) {
    SaveService save = Defaults();
    save.moneyService->amount(77);
    const std::vector<uint8_t> valid = Nrbf::Write(save.ToNrbf());
    for (size_t i = 0; i < valid.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<uint8_t> flipped = valid;
            flipped[i] ^= static_cast<uint8_t>(1u << bit);
            try {
                const auto read = SaveService::FromNrbf(Nrbf::Read(flipped));
                ASSERT_NE(read, nullptr);  // a flip in a value byte still reads
            } catch (const Nrbf::Error&) {
            }
        }
    }
}

// The second Save cannot rely on the folder that Load found or made. The state lives in memory, so
// nothing is lost with the folder: 0 + 10 = 10 is read back.
TEST_F(SaveServiceTest, ARemovedFolderIsCreatedAgainByTheNextSave) {
    auto save = SaveService::Load();
    save->Save();
    std::filesystem::remove_all(Folder());
    save->moneyService->Add(10);
    save->Save();
    EXPECT_EQ(SaveService::Load()->moneyService->amount(), 10);
}

// A well-formed file with values no play can produce: each is mended with one warning that names
// the field, and the rest of the state is kept.
TEST_F(SaveServiceTest, OutOfRangeValuesAreMendedWithOneWarningEach) {
    using Field = std::function<int32_t&(SaveService&)>;
    // Each accessor returns a reference, so the same one plants the bad value before the save and
    // reads the mended one after the load.
    const Field units = [](SaveService& s) -> int32_t& { return s.upgradeSaves->unitsLevel; };
    const Field hp = [](SaveService& s) -> int32_t& { return s.upgradeSaves->hpLevel; };
    const Field damage = [](SaveService& s) -> int32_t& { return s.upgradeSaves->damageLevel; };
    const Field level = [](SaveService& s) -> int32_t& { return s.levelSaves->level; };
    const Field open = [](SaveService& s) -> int32_t& { return s.playerSaves->openUnitsCount; };
    const Field experience = [](SaveService& s) -> int32_t& { return s.playerSaves->experience; };
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    // Values above the range go to its upper end, such as experience 250 to 99. Values below it go
    // to the lowest permitted value, which is 2 for openUnitsCount, so 0 is mended there too.
    const std::vector<std::tuple<const char*, Field, int32_t, int32_t>> cases = {
        {"UpgradeSaves.unitsLevel", units, -1, 0},
        {"UpgradeSaves.unitsLevel", units, kMax, Client::UpgradeSaves::kMaxLevel},
        {"UpgradeSaves.hpLevel", hp, kMin, 0},
        {"UpgradeSaves.damageLevel", damage, -7, 0},
        {"LevelSaves.level", level, -1, 0},
        {"LevelSaves.level", level, kMax, Client::LevelSaves::kMaxLevel},
        {"PlayerSaves.openUnitsCount", open, -1, 2},
        {"PlayerSaves.openUnitsCount", open, 0, 2},
        {"PlayerSaves.openUnitsCount", open, kMax, Client::PlayerSaves::kMaxOpenUnitsCount},
        {"PlayerSaves.experience", experience, -50, 0},
        {"PlayerSaves.experience", experience, 250, 99},
    };
    for (const auto& [field, ref, stored, mended] : cases) {
        SCOPED_TRACE(std::string(field) + " " + std::to_string(stored));
        SaveService save = Defaults();
        save.moneyService->amount(55);
        ref(save) = stored;
        // Save writes the value as it stands; mending belongs to Load. The log capture starts
        // after this line so that it holds the messages of Load alone.
        save.Save();
        engine::ScopedLogCapture log;
        auto back = SaveService::Load();
        EXPECT_EQ(ref(*back), mended);
        EXPECT_EQ(back->moneyService->amount(), 55);
        ASSERT_EQ(log.sink().Lines().size(), 1u);
        EXPECT_EQ(log.sink().Lines()[0].level, engine::LogLevel::Warning);
        EXPECT_THAT(log.sink().Lines()[0].text,
                    ::testing::StartsWith("SaveService: " + std::string(field) + " " +
                                          std::to_string(stored) + " is outside"));
    }
    // The balance is tested apart from the table because it is reached through amount() calls and
    // not through a plain field the accessors could refer to.
    SaveService broke = Defaults();
    broke.moneyService->amount(-3);
    broke.Save();
    engine::ScopedLogCapture log;
    EXPECT_EQ(SaveService::Load()->moneyService->amount(), 0);
    EXPECT_TRUE(
        log->Contains("SaveService: MoneyService._amount -3 is outside 0..", engine::LogLevel::Warning));
}

// A chain of objects linked by reference, far deeper than a save: refused as unreadable content,
// and neither reading nor freeing it recurses once per level (which would overflow the stack).
TEST_F(SaveServiceTest, ADeepReferenceChainIsABadFileNotACrash) {
    // One class whose single member has the class's own type. Each round writes a reference to the
    // next id and then that object, reusing the layout of class 1: the root points to 3, 3 to 4,
    // and so on until 70002 holds the closing null.
    Stream s = Stream().Header().Library(2, "gatesling");
    s.Class(1, "Client.SaveService", {gstest::ClassMember("moneyService", "Client.SaveService", 2)}, 2);
    for (int i = 0; i < 70000; ++i) s.Ref(i + 3).ClassWithId(i + 3, 1);
    WriteRaw(s.Null().End().bytes);
    // The file must stay under the size limit, or it would be refused for its size and the chain
    // would never be read. At 14 bytes a link it comes to about 980,000 bytes.
    ASSERT_LT(ReadRaw().size(), Vortell::SaveUtility::kMaxFileSize);
    engine::ScopedLogCapture log;
    ExpectDefaults(*SaveService::Load());
    EXPECT_EQ(log.sink().Lines().at(0).text, "SaveUtility: ErrorLoad gs");
    EXPECT_FALSE(std::filesystem::exists(File()));
}

}  // namespace
