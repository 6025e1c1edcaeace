// gatesling-save run as a user runs it: its output, its exit status and the files it leaves, on
// saves written by the game's writer and on files the game's reader refuses.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "client/services/SaveService.h"
#include "shared/Nrbf.h"

namespace {

namespace fs = std::filesystem;

// A run that does not end by exiting leaves status at -1, which matches none of the statuses 0, 1
// and 2 that the tests expect.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Each test works in a directory of its own, and the helpers resolve the names they are given
// against it, so one test's "gs" cannot meet another's. Tool() claims the names "out" and "err"
// there, so a test must not use them for its own files.
class SaveToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique suffix over the X characters in place, so it needs a mutable
        // string. On failure the assertion returns before dir is set, and the test body does not
        // run.
        std::string pattern = (fs::temp_directory_path() / "gs-savetool-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A file that cannot be opened reads as an empty string, the same as an empty file. Binary
    // mode keeps the bytes as stored, which the before-and-after comparisons rely on.
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The arguments go to a shell unquoted: spaces separate them, and a path holding a space or a
    // shell character would be split or interpreted. Each run overwrites "out" and "err", but
    // their text is copied into the result first, so earlier ToolRun values stay valid.
    ToolRun Tool(const std::string& args) const {
        const std::string cmd = std::string(GATESLING_SAVE_TOOL) + " " + args + " >" +
                                (dir / "out").string() + " 2>" + (dir / "err").string();
        const int raw = std::system(cmd.c_str());
        // WEXITSTATUS has a meaning only after a normal exit, hence the check before it. Since a
        // shell sits in between, a tool killed by a signal may also show as the shell's own
        // status, 128 plus the signal number.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir / "out"), Slurp(dir / "err")};
    }
    std::string Path(const std::string& name = "gs") const { return (dir / name).string(); }
    // The stream closes when the function returns, so the bytes are written out before a following
    // Tool() call opens the file. An existing file of that name is truncated first.
    void WriteBytes(const std::vector<uint8_t>& bytes, const std::string& name = "gs") const {
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The file as the game's reader gives it.
    std::unique_ptr<Client::SaveService> ReadBack(const std::string& name = "gs") const {
        // Reading goes through the game's own code rather than the tool's dump, so a mistake in
        // the tool's writing cannot be hidden by the same mistake in its reading.
        const std::string s = Slurp(dir / name);
        const std::vector<uint8_t> bytes(s.begin(), s.end());
        return Client::SaveService::FromNrbf(Vortell::Nrbf::Read(bytes));
    }
    // A save with something in every record, through the game's writer.
    static std::vector<uint8_t> PlayedSave() {
        Client::SaveService save;
        // The records are held by pointers that can be empty, so they are filled before any field
        // is set.
        save.FillDefaults();
        // The bad-boolean case finds its byte by searching for this balance, so changing 321 means
        // changing the pattern there too.
        save.moneyService->Add(321);
        save.upgradeSaves->hpLevel = 2;
        save.levelSaves->level = 6;
        save.playerSaves->experience = 40;
        save.playerSaves->openUnitsCount = 3;
        save.netServiceSaves->isGdrpFirstShow = true;
        return Vortell::Nrbf::Write(save.ToNrbf());
    }

    // A save whose LevelSaves record has no "level" (another program's record of that name).
    static std::vector<uint8_t> LacksField() {
        // Only the fields are removed. The record stays in the root under its class name, so the
        // reader gets as far as LevelSaves and refuses it for the missing member, not for a wrong
        // class.
        Client::SaveService save;
        save.FillDefaults();
        Vortell::Nrbf::ClassObject graph = save.ToNrbf();
        for (auto& m : graph.members)
            if (m.name == "levelSaves")
                std::get<std::unique_ptr<Vortell::Nrbf::ClassObject>>(m.value)->members.clear();
        return Vortell::Nrbf::Write(graph);
    }

    fs::path dir;
};

TEST_F(SaveToolTest, DumpShowsEveryRecordWithTypesAndValues) {
    WriteBytes(PlayedSave());
    const ToolRun r = Tool("dump " + Path());
    // This has to stop the test on failure, because parsing output that is not JSON would throw
    // and hide the tool's message.
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_TRUE(j["valid"].get<bool>());
    const auto& root = j["root"];
    EXPECT_EQ(root["class"], "Client.SaveService");
    // The five records are the ones PlayedSave() sets a value in; a record added to the save
    // changes this count.
    EXPECT_EQ(root["fields"].size(), 5u);
    const auto& money = root["fields"]["moneyService"];
    EXPECT_EQ(money["type"], "class Client.MoneyService");
    // The dump uses the stored field name, "_amount", while the set command takes the same field
    // as "moneyService.amount".
    EXPECT_EQ(money["value"]["fields"]["_amount"]["type"], "Int32");
    EXPECT_EQ(money["value"]["fields"]["_amount"]["value"], 321);
    EXPECT_EQ(money["value"]["fields"]["isDirty"]["type"], "Boolean");
    EXPECT_EQ(root["fields"]["levelSaves"]["value"]["fields"]["level"]["value"], 6);
    EXPECT_EQ(root["fields"]["playerSaves"]["value"]["fields"]["openUnitsCount"]["value"], 3);
    EXPECT_EQ(root["fields"]["netServiceSaves"]["value"]["fields"]["isGdrpFirstShow"]["value"], true);
}

TEST_F(SaveToolTest, NewWritesTheDefaultsThatCheckAccepts) {
    ASSERT_EQ(Tool("new " + Path()).status, 0);
    const ToolRun check = Tool("check " + Path());
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("a valid save"), std::string::npos) << check.out;
    const auto save = ReadBack();
    // The pointers are checked with a fatal assertion because the lines below dereference them.
    ASSERT_TRUE(save && save->playerSaves && save->moneyService && save->netServiceSaves);
    EXPECT_EQ(save->playerSaves->openUnitsCount, 2);
    EXPECT_EQ(save->moneyService->amount(), 0);
    EXPECT_FALSE(save->netServiceSaves->isGdrpFirstShow);
}

TEST_F(SaveToolTest, SetChangesOnlyTheNamedFieldsThroughTheGamesWriter) {
    WriteBytes(PlayedSave());
    // Three assignments go in one command, and one spells its record LevelSaves where other tests
    // write levelSaves; both are accepted. Two of the new values are 0 and false, which must be
    // stored like others and not taken for "not given".
    const ToolRun r =
        Tool("set " + Path() +
             " moneyService.amount=750 LevelSaves.level=0 netServiceSaves.isGdrpFirstShow=false");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto save = ReadBack();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->moneyService->amount(), 750);
    EXPECT_EQ(save->levelSaves->level, 0);
    EXPECT_FALSE(save->netServiceSaves->isGdrpFirstShow);
    EXPECT_EQ(save->upgradeSaves->hpLevel, 2) << "untouched fields keep their values";
    EXPECT_EQ(save->playerSaves->experience, 40);
    EXPECT_FALSE(fs::exists(dir / "gs.tmp"));

    // A value the game mends on load is written as given, and said.
    const ToolRun high = Tool("set " + Path() + " playerSaves.experience=150");
    ASSERT_EQ(high.status, 0) << high.err;
    EXPECT_NE(high.out.find("1 value(s) out of range"), std::string::npos) << high.out;
    // The expected value is the 150 that was written: this way of reading does not bring it into
    // range.
    EXPECT_EQ(ReadBack()->playerSaves->experience, 150);
    const ToolRun check = Tool("check " + Path());
    EXPECT_EQ(check.status, 0);
    EXPECT_NE(check.out.find("1 value(s) out of range"), std::string::npos) << check.out;
    EXPECT_NE(check.err.find("PlayerSaves.experience"), std::string::npos) << check.err;

    // A save that lacks a record (an older file) gets it filled in, as the game does on load.
    Client::SaveService partial;
    partial.FillDefaults();
    // Resetting one record after filling them all leaves upgradeSaves as the only one absent from
    // the stream.
    partial.upgradeSaves.reset();
    WriteBytes(Vortell::Nrbf::Write(partial.ToNrbf()), "partial");
    EXPECT_EQ(Tool("check " + Path("partial")).status, 0);
    ASSERT_EQ(Tool("set " + Path("partial") + " upgradeSaves.unitsLevel=3").status, 0);
    EXPECT_EQ(ReadBack("partial")->upgradeSaves->unitsLevel, 3);
}

TEST_F(SaveToolTest, FilesTheReaderRefusesAreInvalidWithTheReason) {
    const std::vector<uint8_t> good = PlayedSave();
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> badBoolean = good;
    // The first Boolean value of the stream: isDirty, the byte before the balance 321 (0x141).
    for (size_t i = 0; i + 4 < badBoolean.size(); ++i)
        if (badBoolean[i + 1] == 0x41 && badBoolean[i + 2] == 0x01 && badBoolean[i + 3] == 0 &&
            badBoolean[i + 4] == 0) {
            // The balance is stored low byte first, 41 01 00 00, so a match starting at i + 1
            // leaves i on the flag. A Boolean is 0 or 1, so 7 is refused. Without a match the
            // bytes would stay a good save and the case would fail at its status check.
            badBoolean[i] = 7;
            break;
        }
    // This stream is well formed, so the refusal comes from the class name and not from a parsing
    // error.
    Vortell::Nrbf::ClassObject foreign{"Other.Thing", "gatesling"};
    foreign.AddPrimitive<int32_t>("x", 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;  // in the message
    };
    const std::vector<Case> cases = {
        {"empty", {}, "at byte 0"},
        {"garbage", {0x47, 0x41, 0x52, 0x42, 0x41, 0x47, 0x45}, "at byte"},
        {"truncated", truncated, "at byte"},
        {"bad boolean", badBoolean, "at byte"},
        {"foreign class", Vortell::Nrbf::Write(foreign),
         "found class Other.Thing (the record of class Other.Thing at byte"},
        {"record lacks a field", LacksField(),
         "lacks member level (the record of class Client.LevelSaves at byte"},
    };
    for (const Case& c : cases) {
        WriteBytes(c.bytes, "bad");
        const ToolRun check = Tool("check " + Path("bad"));
        EXPECT_EQ(check.status, 1) << c.name;
        EXPECT_NE(check.err.find(c.reason), std::string::npos) << c.name << ": " << check.err;
        EXPECT_EQ(Tool("dump " + Path("bad")).status, 1) << c.name;
        // The assignment is valid in itself, so status 1 here is about the file; a bad assignment
        // would give 2.
        const ToolRun set = Tool("set " + Path("bad") + " levelSaves.level=2");
        EXPECT_EQ(set.status, 1) << c.name;
        EXPECT_EQ(Slurp(dir / "bad"), std::string(c.bytes.begin(), c.bytes.end()))
            << c.name << ": left as it was";
    }
    EXPECT_EQ(Tool("check " + Path("missing")).status, 1);
    // Not a file: said at once (a plain open of a FIFO blocks until some process writes to it).
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    fs::create_directory(dir / "folder");
    for (const auto& [name, kind] : {std::pair{"fifo", "a FIFO"}, std::pair{"folder", "a directory"}}) {
        const ToolRun r = Tool("check " + Path(name));
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_NE(r.err.find(Path(name) + " is " + kind + ", not a regular file"), std::string::npos)
            << r.err;
    }

    // The reader stops at the message end: an older, longer stream's tail does not matter.
    std::vector<uint8_t> withTail = good;
    withTail.insert(withTail.end(), {1, 2, 3, 4, 5});
    WriteBytes(withTail, "tail");
    EXPECT_EQ(Tool("check " + Path("tail")).status, 0);
}

// The tool writes beside a running game: it never touches the game's own "FILE.tmp" (a file the
// game is writing, or a link planted under that name), writes its own temporary file exclusively
// under a unique name, and leaves nothing behind.
TEST_F(SaveToolTest, WritesNeverTouchTheGamesTemporaryFileOrFollowALink) {
    const fs::path victim = dir / "victim";
    std::ofstream(victim) << "keep";
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a planted link" : "the game's temporary file");
        // Restoring the save puts level back to 6, so the 9 read below was written in this pass.
        WriteBytes(PlayedSave());
        // The second pass needs the name free, as create_symlink fails on an existing entry. In
        // the first pass there is nothing to remove, which is not an error.
        fs::remove(dir / "gs.tmp");
        if (link)
            fs::create_symlink(victim, dir / "gs.tmp");
        else
            std::ofstream(dir / "gs.tmp") << "the game is writing this";
        const ToolRun r = Tool("set " + Path() + " levelSaves.level=9");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadBack()->levelSaves->level, 9);
        EXPECT_EQ(Slurp(victim), "keep");
        if (link)
            EXPECT_TRUE(fs::is_symlink(dir / "gs.tmp"));
        else
            EXPECT_EQ(Slurp(dir / "gs.tmp"), "the game is writing this");
        // Renaming a planted link into place would leave the save itself as a link.
        EXPECT_FALSE(fs::is_symlink(dir / "gs"));
    }
    int left = 0;
    for (const auto& e : fs::directory_iterator(dir))
        left += e.path().filename().string().find(".save-") != std::string::npos;
    EXPECT_EQ(left, 0) << "no temporary file is left";
}

TEST_F(SaveToolTest, NewKeepsAnExistingFileUnlessForcedAndFailuresSayWhy) {
    WriteBytes(PlayedSave());
    const std::string before = Slurp(dir / "gs");
    ToolRun r = Tool("new " + Path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(Path() + ": already exists; not replaced (add --force to replace it)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Slurp(dir / "gs"), before);
    r = Tool("new " + Path() + " --force");
    EXPECT_EQ(r.status, 0) << r.err;
    // The played save had level 6, so 0 shows that the defaults replaced it.
    EXPECT_EQ(ReadBack()->levelSaves->level, 0);

    // A directory in the way: the message gives the system's reason, not "Success".
    fs::create_directories(dir / "folder" / "inside");
    r = Tool("new " + Path("folder") + " --force");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(Path("folder") + ": cannot be replaced: Is a directory"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Success"), std::string::npos) << r.err;
}

TEST_F(SaveToolTest, BadUsageIsStatusTwoAndChangesNothing) {
    WriteBytes(PlayedSave());
    const std::string before = Slurp(dir / "gs");
    // The number 99999999999 does not fit an Int32, whose maximum is 2147483647. The last entry
    // puts a valid assignment before a bad one: all of them must be accepted before anything is
    // written.
    const std::vector<std::string> usages = {
        "",
        "frobnicate " + Path(),
        "dump",
        "dump " + Path() + " extra",
        "set " + Path(),
        "set " + Path() + " level=3",
        "set " + Path() + " nosuch.level=3",
        "set " + Path() + " levelSaves.nosuch=3",
        "set " + Path() + " levelSaves.level=abc",
        "set " + Path() + " levelSaves.level=99999999999",
        "set " + Path() + " netServiceSaves.isGdrpFirstShow=maybe",
        "set " + Path() + " moneyService.amount=5 levelSaves.level=x",
    };
    for (const std::string& args : usages) {
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.status, 2) << args << ": " << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << args;
    }
    EXPECT_EQ(Slurp(dir / "gs"), before);
}

// The help lists each record of a written save with its stored fields, in stored order, and the
// ranges the game mends them into.
TEST_F(SaveToolTest, HelpListsTheStoredRecordsAndFields) {
    const ToolRun r = Tool("--help");
    ASSERT_EQ(r.status, 0) << r.err;
    Client::SaveService save;
    save.FillDefaults();
    const Vortell::Nrbf::ClassObject graph = save.ToNrbf();
    for (const Vortell::Nrbf::Member& record : graph.members) {
        SCOPED_TRACE(record.name);
        // The newline, indent and " (" tie the match to the start of a record's own line, not a
        // mention of its name elsewhere.
        const size_t start = r.out.find("\n  " + record.name + " (");
        ASSERT_NE(start, std::string::npos) << r.out;
        // start is the newline before the line. With newlines at 10 and 50, this takes 39
        // characters from 11, up to 49.
        const std::string line = r.out.substr(start + 1, r.out.find('\n', start + 1) - start - 1);
        size_t at = 0;
        for (const Vortell::Nrbf::Member& field :
             std::get<std::unique_ptr<Vortell::Nrbf::ClassObject>>(record.value)->members) {
            // Searching on from the previous match enforces the stored order. After a miss, at is
            // npos, so the remaining fields of that record fail as well.
            at = line.find(field.name, at);
            EXPECT_NE(at, std::string::npos) << field.name << " in: " << line;
        }
    }
    // The range is spelled out here, so a change to the level limits must be made here too.
    EXPECT_NE(r.out.find("levelSaves (level 0..1000000)"), std::string::npos) << r.out;
}

}  // namespace
