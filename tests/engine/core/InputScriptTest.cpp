/*
 * Takes scripted input through its whole path: JSON lines are parsed into entries, a source
 * applies the due entries to Input frame by frame, and a recorder turns what Input receives back
 * into a script. Input is static state shared by all these tests, so the fixture resets it before
 * and after each one. Within a frame the order matters: Input::BeginFrame, then the recorder's
 * BeginFrame, then the events. The round-trip test joins the parts by recording a session, writing
 * it as text, parsing and replaying it, and comparing a second recording with the first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Input.h"
#include "engine/core/InputRecorder.h"
#include "engine/core/InputScript.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptedInputSource.h"

namespace engine {
namespace {

using Kind = InputEvent::Kind;

// Entries are compared as whole events, so the fields a pointer line does not use must hold the
// values the parser leaves there: no key, and button 0 when none is given.
InputEvent Pointer(Kind kind, float x, float y, int button = 0) {
    return {kind, {x, y}, button, KeyCode::None};
}
// Position and button stay zero for the same reason as in Pointer.
InputEvent Key(Kind kind, KeyCode key) {
    return {kind, {0, 0}, 0, key};
}

// A failed parse is reported and gives an empty script, so the caller's own checks fail normally
// instead of reading a script that is not there.
InputScript ParseOk(std::string_view text) {
    auto result = InputScript::Parse(text, "test.jsonl");
    EXPECT_TRUE(result) << result.error;
    return result ? *result.script : InputScript{};
}

class InputScriptTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override {
        // A test that returns early from a failed ASSERT can leave an observer set, and later
        // input would call into objects that no longer exist.
        Input::SetObserver({});
        Input::Reset();
    }
};

TEST_F(InputScriptTest, ParsesEveryKindOfLine) {
    // The text mixes CRLF and LF endings, a blank line, comments, leading spaces and a last line
    // without a newline.
    const InputScript script = ParseOk(
        "# a tap, a drag and a key\r\n"
        "\n"
        "{\"frame\": 30, \"pointer\": \"down\", \"x\": 270, \"y\": 480}\r\n"
        "   {\"time\": 1.5, \"pointer\": \"move\", \"x\": 300.5, \"y\": 400}\n"
        "{\"frame\": 40, \"pointer\": \"up\", \"x\": 300, \"y\": 400, \"button\": 2}\n"
        "   # indented comment\n"
        "{\"frame\": 90, \"key\": \"down\", \"name\": \"F1\"}\n"
        "{\"time\": 0, \"key\": \"up\", \"name\": \"9\"}");
    // A line without "button" means button 0, and the key name "9" stands for KeyCode::Alpha9.
    const std::vector<InputScript::Entry> expected = {
        InputScript::AtFrame(30, Pointer(Kind::PointerDown, 270, 480)),
        InputScript::AtTime(1.5, Pointer(Kind::PointerMove, 300.5f, 400)),
        InputScript::AtFrame(40, Pointer(Kind::PointerUp, 300, 400, 2)),
        InputScript::AtFrame(90, Key(Kind::KeyDown, KeyCode::F1)),
        InputScript::AtTime(0, Key(Kind::KeyUp, KeyCode::Alpha9)),
    };
    // Equality does not look at the line number: the expected entries are built without one, so it
    // is checked separately below.
    EXPECT_EQ(script.Entries(), expected);
    // Stops here on a wrong count, because indexing a shorter vector would be undefined.
    ASSERT_EQ(script.Entries().size(), 5u);
    EXPECT_EQ(script.Entries()[0].line, 3);
    EXPECT_EQ(script.Entries()[3].line, 7);
}

TEST_F(InputScriptTest, ErrorsNameTheLineAndWhatWasExpected) {
    // Each row pairs one bad line with a fragment its message must contain.
    const std::pair<const char*, const char*> table[] = {
        {"{\"frame\": 1, \"pointer\": \"down\", \"x\": 1", "expected one JSON object"},
        {"[1, 2]", "expected a JSON object, found array"},
        {"{\"frame\": 1, \"pointer\": \"move\", \"x\": 1e400, \"y\": 2}",
         "number overflow"},  // once uncaught
        {"{\"pointer\": \"down\", \"x\": 1, \"y\": 2}", "expected \"frame\""},
        {"{\"frame\": 1, \"time\": 2, \"key\": \"down\", \"name\": \"A\"}", "both \"frame\" and \"time\""},
        {"{\"frame\": -1, \"key\": \"down\", \"name\": \"A\"}",
         "\"frame\" must be a whole number >= 0, found -1"},
        {"{\"frame\": 1.5, \"key\": \"down\", \"name\": \"A\"}", "\"frame\" must be a whole number"},
        {"{\"time\": \"1\", \"key\": \"down\", \"name\": \"A\"}", "\"time\" must be a number of seconds"},
        {"{\"time\": -0.5, \"key\": \"down\", \"name\": \"A\"}", "\"time\" must be a number of seconds >= 0"},
        {"{\"frmae\": 1, \"key\": \"down\", \"name\": \"A\"}", "unknown field \"frmae\""},
        {"{\"frame\": 1}", "expected \"pointer\""},
        {"{\"frame\": 1, \"pointer\": \"press\", \"x\": 1, \"y\": 2}",
         "\"pointer\" must be \"down\", \"move\" or \"up\""},
        {"{\"frame\": 1, \"pointer\": \"down\", \"x\": 1}", "without \"y\""},
        {"{\"frame\": 1, \"pointer\": \"down\", \"x\": \"1\", \"y\": 2}", "\"x\" must be a number"},
        {"{\"frame\": 1, \"pointer\": \"move\", \"x\": 1, \"y\": 1e300}", "\"y\" must be a number of pixels"},
        {"{\"frame\": 1, \"pointer\": \"down\", \"x\": 1, \"y\": 2, \"button\": 3}",
         "\"button\" must be 0, 1 or 2"},
        {"{\"frame\": 1, \"key\": \"press\", \"name\": \"A\"}", "\"key\" must be \"down\" or \"up\""},
        {"{\"frame\": 1, \"key\": \"down\"}", "without \"name\""},
        {"{\"frame\": 1, \"key\": \"down\", \"name\": \"F13\"}", "unknown key name \"F13\""},
        {"{\"frame\": 1, \"key\": \"down\", \"name\": \"A\", \"x\": 3}", "\"x\" belongs to pointer events"},
    };
    for (const auto& [line, what] : table) {
        const std::string text =
            std::string("# header\n{\"frame\": 0, \"key\": \"down\", \"name\": \"A\"}\n") + line +
            "\n{\"frame\": 2, \"key\": \"up\", \"name\": \"A\"}\n";
        const auto result = InputScript::Parse(text, "replay.jsonl");
        ASSERT_FALSE(result) << line;
        // rfind from position 0 can match only at the start, so this checks a prefix.
        EXPECT_EQ(result.error.rfind("replay.jsonl:3: ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(what), std::string::npos) << result.error;
    }
}

TEST_F(InputScriptTest, LoadNamesAMissingFileAndRefusesADirectory) {
    const auto result = InputScript::Load("/nonexistent/dir/input.jsonl");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error.find("/nonexistent/dir/input.jsonl"), std::string::npos) << result.error;
    // A directory opens and reads as nothing: it must not pass for an empty script.
    const auto folder = InputScript::Load(std::filesystem::temp_directory_path());
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error.find("is a directory"), std::string::npos) << folder.error;

    // A FIFO is refused without waiting for a writer, a file far larger than any recording unread.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gs-input-kinds-" + std::to_string(::getpid()));
    // mkfifo fails on a path that exists, so leftovers from an earlier process with the same id
    // are cleared first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::ofstream(dir / "huge") << "{}";
    // One byte over the limit is the smallest size that has to be refused.
    std::filesystem::resize_file(dir / "huge", InputScript::kMaxFileBytes + 1);  // sparse: nothing written
    ::alarm(30);  // a blocking open would hang: end the test program instead of the whole run
    const auto fifo = InputScript::Load(dir / "fifo");
    ::alarm(0);
    ASSERT_FALSE(fifo);
    EXPECT_NE(fifo.error.find("is a FIFO, not a regular file"), std::string::npos) << fifo.error;
    const auto huge = InputScript::Load(dir / "huge");
    ASSERT_FALSE(huge);
    EXPECT_NE(huge.error.find("more than any real one"), std::string::npos) << huge.error;
    std::filesystem::remove_all(dir);
}

// Positions at the ends of the float range write as text that reads back (found by the fuzzer:
// the largest float printed in float precision lies above the largest float).
TEST_F(InputScriptTest, ExtremePositionsSurviveARoundTrip) {
    // The x values are the largest float and its negative, written with double precision; 1e-45
    // reads as the smallest subnormal float.
    const InputScript script = ParseOk(
        "{\"frame\": 1, \"pointer\": \"move\", \"x\": -3.4028234663852886e38, \"y\": 1e-45}\n"
        "{\"frame\": 2, \"pointer\": \"down\", \"x\": 3.4028234663852886e38, \"y\": 0.1}\n");
    // Entries are compared exactly, so a coordinate that comes back one float step away fails.
    EXPECT_EQ(ParseOk(script.ToText()).Entries(), script.Entries()) << script.ToText();
}

// Frame i starts at i * 0.02 s, summed the way a loop sums it (so 0.1 comes out a hair short).
TEST_F(InputScriptTest, SourceAppliesFrameAndTimeLinesWhenDue) {
    // The lines are deliberately not in the order they fall due. Time 0.03 lies between frame 1
    // (0.02 s) and frame 2 (0.04 s), so that move is applied on frame 2 together with the two
    // lines that name it.
    ScriptedInputSource source(
        ParseOk("{\"time\": 0.1, \"key\": \"down\", \"name\": \"Space\"}\n"
                "{\"frame\": 2, \"pointer\": \"down\", \"x\": 10, \"y\": 20}\n"
                "{\"time\": 0.03, \"pointer\": \"move\", \"x\": 30, \"y\": 20}\n"
                "{\"frame\": 2, \"pointer\": \"up\", \"x\": 10, \"y\": 20}\n"
                "{\"frame\": 1, \"key\": \"down\", \"name\": \"F1\"}\n"));
    std::vector<std::string> log;
    double t = 0.0;
    for (long frame = 0; frame < 7; ++frame, t += 0.02) {
        // Clears the pressed and released flags of the frame before, which is why "down" and "up"
        // show up on frame 2 alone. Called after Feed it would wipe what Feed had just applied.
        Input::BeginFrame();
        // Frame 5 begins a hair before 0.1 s by this sum, and the expected log still has Space
        // there, so Feed must allow for rounding when it compares times.
        const int applied = source.Feed(frame, t);
        std::string s = std::to_string(applied);
        if (Input::GetKeyDown(KeyCode::F1)) s += " F1";
        if (Input::GetMouseButtonDown(0)) s += " down";
        if (Input::GetMouseButtonUp(0)) s += " up";
        // Frame 2 is expected to log no "moved": x goes from 10 to 30 and back to 10, so the axis
        // adds up to zero.
        if (Input::GetAxis("Mouse X") != 0) s += " moved";
        if (Input::GetKeyDown(KeyCode::Space)) s += " Space";
        log.push_back(s);
    }
    // Frame 2 runs down, move, up in file order; frame 5 starts at t ~= 0.1.
    EXPECT_EQ(log, (std::vector<std::string>{"0", "1 F1", "3 down up", "0", "0", "1 Space", "0"}));
    EXPECT_EQ(Input::MousePosition(), Vector2(10, 20));
    EXPECT_TRUE(source.Finished());
}

TEST_F(InputScriptTest, SourceAppliesSkippedLinesLateInFileOrder) {
    ScriptedInputSource source(
        ParseOk("{\"frame\": 3, \"pointer\": \"up\", \"x\": 5, \"y\": 5}\n"
                "{\"frame\": 1, \"pointer\": \"down\", \"x\": 5, \"y\": 5}\n"
                "{\"time\": 0.5, \"pointer\": \"down\", \"x\": 5, \"y\": 5}\n"));
    Input::BeginFrame();
    // The first call is already at frame 10 and 1.0 s, past all three lines, so none may be
    // dropped and all are applied at once.
    EXPECT_EQ(source.Feed(10, 1.0), 3);
    // File order: the up finds nothing held, then the press holds; the time-scheduled second press changes
    // nothing.
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(source.Remaining(), 0u);
}

// Drives Input the way a windowed session would, frame by frame.
void PlaySession(InputRecorder& recorder) {
    // A recording of this session holds nine events: one in frame 0, two in frame 1 once the moves
    // are merged, three in frame 2, none in frame 3, one in frame 4 and two in frame 5. The tests
    // below rely on these counts.
    const double dt = 1.0 / 60.0;
    for (long frame = 0; frame < 6; ++frame) {
        Input::BeginFrame();
        // Has to come before the frame's events, which are stamped with the frame and time given
        // here.
        recorder.BeginFrame(frame, frame * dt);
        switch (frame) {
            case 0:
                Input::PointerMove({100.25f, 200});
                break;
            case 1:
                Input::PointerDown({100.25f, 200});
                Input::PointerMove({110, 190});
                Input::PointerMove({120.5f, 180});
                Input::PointerMove({130, 170.75f});
                break;
            case 2:
                Input::PointerUp({130, 170.75f});
                // A press and release inside one frame must both be kept; only moves may be
                // merged.
                Input::PointerDown({1, 2}, 1);
                Input::PointerUp({1, 2}, 1);
                break;
            case 4:
                Input::KeyDown(KeyCode::F1);
                break;
            case 5:
                Input::KeyUp(KeyCode::F1);
                Input::KeyDown(KeyCode::Alpha3);
                break;
            default:
                break;
        }
    }
}

TEST_F(InputScriptTest, RecordingReparsesAndReplaysToTheSameInput) {
    for (const auto stamp : {InputRecorder::Stamp::Time, InputRecorder::Stamp::Frame}) {
        // The first pass ends with Alpha3 held, and the second has to start with nothing held to
        // record the same events.
        Input::Reset();
        InputRecorder recorder(stamp);
        recorder.Start();
        PlaySession(recorder);
        // Stop also completes the last frame, whose events are held back until then.
        recorder.Stop();
        const InputScript& recorded = recorder.Script();
        // Three moves in frame 1 collapse into one; everything else is kept.
        ASSERT_EQ(recorded.Entries().size(), 9u);
        // Index 0 is the move of frame 0 and index 1 the press, so index 2 is the merged move,
        // which keeps the last position.
        EXPECT_EQ(recorded.Entries()[2].event, Pointer(Kind::PointerMove, 130, 170.75f));

        const InputScript reparsed = ParseOk(recorded.ToText());
        EXPECT_EQ(reparsed.Entries(), recorded.Entries()) << recorded.ToText();

        // Replaying the recording and recording the replay gives the recording back.
        Input::Reset();
        ScriptedInputSource source(reparsed);
        InputRecorder again(stamp);
        again.Start();
        for (long frame = 0; frame < 6; ++frame) {
            Input::BeginFrame();
            // Same order as in PlaySession: the frame is opened before Feed so that the replayed
            // events get its stamp.
            again.BeginFrame(frame, frame / 60.0);
            source.Feed(frame, frame / 60.0);
        }
        again.Stop();
        EXPECT_EQ(again.Script().Entries(), recorded.Entries());
        // The session never releases Alpha3, so a faithful replay leaves it held.
        EXPECT_TRUE(Input::GetKey(KeyCode::Alpha3));
    }
}

TEST_F(InputScriptTest, RecorderStreamsToAFileThatLoadsBack) {
    const auto path = std::filesystem::path(::testing::TempDir()) / "core_recording.jsonl";
    {
        // The enclosing block ends the recorder's life before the file is removed.
        InputRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Start(path, &error)) << error;
        PlaySession(recorder);
        const auto partial = InputScript::Load(path);  // earlier frames are already on disk
        ASSERT_TRUE(partial) << partial.error;
        // Frames 0 to 4 give 1 + 2 + 3 + 0 + 1 = 7 events; the two of frame 5 reach the file at
        // Stop.
        EXPECT_EQ(partial.script->Entries().size(), 7u);  // all but the last frame
        recorder.Stop();
        const auto loaded = InputScript::Load(path);
        ASSERT_TRUE(loaded) << loaded.error;
        EXPECT_EQ(loaded.script->Entries(), recorder.Script().Entries());
    }
    std::filesystem::remove(path);

    ScopedLogCapture capture;
    InputRecorder failing;
    std::string error;
    // A file that cannot be created gives false, an error naming the path and a recorder that is
    // not recording.
    EXPECT_FALSE(failing.Start("/nonexistent/dir/rec.jsonl", &error));
    EXPECT_NE(error.find("/nonexistent/dir/rec.jsonl"), std::string::npos) << error;
    EXPECT_FALSE(failing.Recording());
}

}  // namespace
}  // namespace engine
