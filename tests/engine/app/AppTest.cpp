// The app: command line, frame order, fixed steps, platform events, scripted input.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "engine/app/App.h"
#include "engine/app/Options.h"
#include "engine/app/TestHarness.h"
#include "engine/core/Input.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "tests/engine/scene/TestComponents.h"

using namespace engine;
using gstest::CountOf;
using gstest::IndexOf;
using gstest::Journal;

namespace {

// `log` (when given) receives the run's log lines, one per line.
int RunApp(const std::vector<std::string>& args, std::string* err = nullptr, std::string* out = nullptr,
           std::string* log = nullptr) {
    // The pointers in argv borrow the characters of args, which outlives the run. Element 0 is the
    // program name.
    std::vector<const char*> argv{"gatesling"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    // Googletest allows one active capture per stream, so every capture started here has to be
    // ended before the next RunApp call.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int rc = 0;
    {
        // The app is declared after the log capture and so is destroyed before it: log lines
        // written while the app shuts down do not reach the test output. Both are gone before the
        // streams are read back below.
        ScopedLogCapture quiet;
        App app;
        rc = app.Run(static_cast<int>(argv.size()), argv.data());
        // The lines are copied while the capture still lives. Clearing first lets a caller pass
        // the same string to several runs, as the display test does.
        if (log != nullptr) {
            log->clear();
            for (const auto& line : quiet.sink().Lines()) *log += line.text + "\n";
        }
    }
    // Both streams are fetched even when the caller wants neither, because fetching is what ends
    // the capture.
    const std::string e = testing::internal::GetCapturedStderr();
    const std::string o = testing::internal::GetCapturedStdout();
    if (err) *err = e;
    if (out) *out = o;
    return rc;
}

// Journals every stage it is called at.
struct StageModule : EngineModule {
    // The answer BeginGUI gives. It stays true in these tests, the case in which OnGUI and
    // module.EndGUI are expected to follow.
    bool gui = true;
    std::string_view Name() const override { return "stages"; }
    void BeginFrame() override { Journal().push_back("module.BeginFrame"); }
    void FixedStep(float) override { Journal().push_back("module.FixedStep"); }
    void AfterUpdate() override { Journal().push_back("module.AfterUpdate"); }
    void Animate() override { Journal().push_back("module.Animate"); }
    void LateFrame() override { Journal().push_back("module.LateFrame"); }
    void Render() override { Journal().push_back("module.Render"); }
    bool BeginGUI() override {
        Journal().push_back("module.BeginGUI");
        return gui;
    }
    void EndGUI() override { Journal().push_back("module.EndGUI"); }
    void EndFrame() override { Journal().push_back("module.EndFrame"); }
    void OnSceneLoaded(Scene& s) override { Journal().push_back("module.OnSceneLoaded " + s.name()); }
    void OnComponentAdded(Component& c) override {
        // Components that are not Behaviours leave no entry, so the journal holds just the scripts
        // whose order the tests compare.
        if (dynamic_cast<Behaviour*>(&c)) Journal().push_back("module.Added " + c.name());
    }
};

// Adds the GUI stage to the hooks the base class already journals. Note puts the object's name in
// front, so object X gives "X.OnGUI".
struct GuiRecorder : gstest::Recorder {
    void OnGUI() override { Note("OnGUI"); }
};

// A platform that reports focus changes and a quit at given frames.
struct ScriptedPlatform : Platform {
    bool Init(const AppSettings&, std::string&) override { return true; }
    PlatformEvents PollEvents() override {
        PlatformEvents e;
        // Events hang on the frame count, which starts at 0: focus goes at frame 1, returns at
        // frame 2, and the quit at frame 3 makes four frames in all.
        const long f = Time::FrameCount();
        if (f == 1) e.focus = {false};
        if (f == 2) e.focus = {true, true};  // a repeated state is not sent twice
        if (f == 3) e.quitRequested = true;
        return e;
    }
    bool IsHeadless() const override { return false; }
};

// A window minimised in its third poll, losing the focus while away and restored in its tenth.
// Polls are counted by the platform: the frame count stands still while the app is suspended.
struct MinimisingPlatform : Platform {
    int polls = 0;
    bool Init(const AppSettings&, std::string&) override { return true; }
    PlatformEvents PollEvents() override {
        PlatformEvents e;
        // Counted before the comparisons, so the first poll is number 1.
        ++polls;
        if (polls == 3) e.visible = {false};
        if (polls == 5) e.focus = {false};
        // The restored state is sent twice on purpose; the test expects a single "resume" for the
        // pair.
        if (polls == 10) e.visible = {true, true};
        return e;
    }
    bool IsHeadless() const override { return false; }
};

// Puts suspending and resuming into the same journal as the behaviours' hooks, so that their order
// can be compared by index.
struct SuspendModule : EngineModule {
    std::string_view Name() const override { return "suspend"; }
    void OnSuspend(bool suspended) override { Journal().push_back(suspended ? "suspend" : "resume"); }
};

}  // namespace

// Each case goes through a whole App run, so the exit status and the text on stderr are checked
// together. The message is matched as a fragment, which leaves the program name and any hint
// around it free.
TEST(CommandLine, BadOptionsAreOneLineErrorsWithStatus2) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--frmaes", "3"}, "unknown option --frmaes"},
        {{"--frames", "x"}, "--frames: expected a whole number"},
        {{"--frames", "0"}, "--frames: expected a whole number from 1"},
        {{"--frames"}, "--frames needs a value N"},
        {{"--fixed-dt", "-1"}, "--fixed-dt: expected a number greater than 0"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"stray"}, "unexpected argument \"stray\""},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(RunApp(c.args, &err), 2) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // Exactly one line break means that nothing else, such as a usage text, was printed with
        // the error.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// Whole-number options are parsed in 64 bits: with a 32-bit `long` the seed's upper bound read
// as -1 and every seed was refused.
TEST(CommandLine, SeedTakesEvery32BitValueAndNothingElse) {
    struct Case {
        std::vector<std::string> args;
        std::optional<uint32_t> seed;  // nullopt: refused with `error`
        std::string error;
    };
    // Errors are compared whole in this test, program name included. Each refused value is
    // appended in quotes, so 7x must be reported as "7x" and not as the 7 that could be read from
    // it.
    const std::string range = "gatesling: --seed: expected a whole number from 0 to 4294967295, got ";
    // The cases sit on both sides of each bound: 0 and 4294967295 (2^32 - 1) pass, -1 and
    // 4294967296 do not. The value of twenty nines is beyond 64 bits as well, so it must be
    // refused too and not wrap into the range.
    const Case cases[] = {
        {{"--seed", "0"}, 0u, ""},
        {{"--seed", "4294967295"}, 4294967295u, ""},
        {{"--seed=123456789"}, 123456789u, ""},
        {{"--seed", "-1"}, std::nullopt, range + "\"-1\""},
        {{"--seed", "4294967296"}, std::nullopt, range + "\"4294967296\""},
        {{"--seed", "99999999999999999999"}, std::nullopt, range + "\"99999999999999999999\""},
        {{"--seed", "abc"}, std::nullopt, range + "\"abc\""},
        {{"--seed", "7x"}, std::nullopt, range + "\"7x\""},
        {{"--seed", ""}, std::nullopt, range + "\"\""},
        {{"--seed="}, std::nullopt, range + "\"\""},
        {{"--sead", "7"}, std::nullopt, "gatesling: unknown option --sead (see --help)"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"gatesling"};
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        // Parse is not handed the settings: registering ties the options to this object, so it
        // must come first and the object must outlive the parse. A fresh object per case keeps
        // seedGiven from carrying over.
        AppSettings settings;
        App::RegisterEngineOptions(settings);
        const Options::ParseResult r = Options::Parse(static_cast<int>(argv.size()), argv.data());
        const std::string what = testing::PrintToString(c.args);
        if (c.seed) {
            EXPECT_TRUE(r.ok) << what << ": " << r.error;
            EXPECT_TRUE(settings.seedGiven) << what;
            EXPECT_EQ(settings.seed, *c.seed) << what;
        } else {
            EXPECT_FALSE(r.ok) << what;
            EXPECT_EQ(r.error, c.error) << what;
            // A refused seed must not look like a given one, even though parsing had already
            // reached the option.
            EXPECT_FALSE(settings.seedGiven) << what;
        }
    }
}

TEST(CommandLine, HelpListsEngineAndModuleOptionsWithDefaults) {
    // Registered before the run, since --help has to list it, with its default, beside the
    // engine's own options.
    Options::Register(
        {"size", "WxH", "1280x720", "window size", [](std::string_view) { return std::nullopt; }});
    std::string out;
    EXPECT_EQ(RunApp({"--help"}, nullptr, &out), 0);
    for (const char* expected :
         {"--headless", "--frames N", "--fixed-dt SECONDS", "--seed N", "--data-dir DIR", "--scene NAME",
          "--log-file FILE", "--input FILE", "--record FILE", "--size WxH", "(default: 1280x720)",
          "(default: 0 (until quit))"})
        EXPECT_NE(out.find(expected), std::string::npos) << expected;
    // A module option parses like the engine's own.
    EXPECT_EQ(RunApp({"--size=640x480", "--bogus"}), 2);
}

TEST(App, RunsAHeadlessSceneForTheGivenFramesThenQuits) {
    // The journal is shared by the tests of the process, so entries left by an earlier test would
    // be counted here.
    Journal().clear();
    std::string err;
    EXPECT_EQ(RunApp({"--headless", "--scene", "tests/Hooks", "--frames", "10", "--fixed-dt", "0.02",
                      "--seed", "7"},
                     &err),
              0)
        << err;
    EXPECT_EQ(CountOf("A.Update"), 10);
    // A frame of 0.02 s is as long as one fixed step, hence one FixedUpdate per frame and ten in
    // all.
    EXPECT_EQ(CountOf("A.FixedUpdate"), 10);
    EXPECT_EQ(CountOf("A.OnApplicationQuit"), 1);
    EXPECT_EQ(CountOf("A.OnFocusFalse"), 0) << "quitting sends no focus change";
    // Behaviours must hear of the quit while they still exist.
    EXPECT_LT(IndexOf("A.OnApplicationQuit"), IndexOf("A.OnDestroy"));

    // A scene that cannot be loaded ends with status 1; status 2 is for a bad command line.
    EXPECT_EQ(RunApp({"--headless", "--scene", "tests/NoSuchScene", "--frames", "1"}), 1);
}

TEST(App, FrameStagesRunInOrder) {
    Journal().clear();
    TestHarness h(0.02);
    h.AddModule(std::make_unique<StageModule>());
    GameObject* go = GameObject::Create("X");
    go->AddComponent<GuiRecorder>();
    // Drops what adding the module and the component journalled, so that one frame is left. Start
    // still belongs to that frame, as it runs just before the object's first update.
    Journal().clear();
    h.Step(1);
    // The whole list is compared, so a missing, doubled or extra stage fails as well. Modules step
    // after FixedUpdate, and LateUpdate follows Animate, so it can work on the animated result.
    const std::vector<std::string> expected{
        "module.BeginFrame",  "X.Start",        "X.FixedUpdate", "module.FixedStep", "X.Update",
        "module.AfterUpdate", "module.Animate", "X.LateUpdate",  "module.LateFrame", "module.Render",
        "module.BeginGUI",    "X.OnGUI",        "module.EndGUI", "module.EndFrame"};
    EXPECT_EQ(Journal(), expected);
}

TEST(App, ModulesHearOfComponentsBeforeAwakeAndOfLoadedScenesAfterCreation) {
    Journal().clear();
    TestHarness h;
    // The module has to be in place before the scene loads, or it would miss the calls this test
    // is about.
    h.AddModule(std::make_unique<StageModule>());
    ASSERT_TRUE(h.LoadScene("tests/Hooks"));
    // Being told before Awake lets a module prepare a component that Awake may already want to
    // use.
    EXPECT_LT(IndexOf("module.Added A"), IndexOf("A.Awake"));
    EXPECT_LT(IndexOf("C2.Awake"), IndexOf("module.OnSceneLoaded tests/Hooks"));
}

TEST(App, FixedStepsAreCappedPerFrame) {
    Journal().clear();
    TestHarness h(0.2);  // ten steps' worth per frame
    GameObject::Create("Slow")->AddComponent<gstest::Recorder>();
    h.Step(2);
    // Two frames of five steps make 10; without the cap, 0.2 s at 0.02 s per step would give 2 x
    // 10 = 20.
    EXPECT_EQ(CountOf("Slow.FixedUpdate"), 10) << "at most five per frame; the backlog is dropped";
}

TEST(App, AMinimisedWindowStopsTheGameUntilItIsRestored) {
    Journal().clear();
    // The run below leaves out --headless, so the app takes its platform from this factory. The
    // factory outlives the run and is cleared afterwards, or later windowed runs would get this
    // platform too.
    App::SetWindowedPlatformFactory([] { return std::make_unique<MinimisingPlatform>(); });
    EngineModules::Register(std::make_unique<SuspendModule>());
    // The frame limit counts the suspended passes as well: 3 whole frames, 7 that only poll and 10
    // after the restore make 20, of which 13 update.
    EXPECT_EQ(RunApp({"--scene", "tests/Hooks", "--fixed-dt", "0.02", "--frames", "20"}), 0);
    App::SetWindowedPlatformFactory(nullptr);
    EngineModules::Unregister("suspend");
    // Polls 1-3 are whole frames (the third, which minimised, completes); 4-10 only poll; 11-20 run.
    EXPECT_EQ(CountOf("A.Update"), 13);
    EXPECT_NEAR(Time::TimeSinceStart(), 13 * 0.02, 1e-5) << "no game time passes while away";
    EXPECT_EQ(CountOf("suspend"), 1);
    EXPECT_EQ(CountOf("resume"), 1);
    // The focus is lost in poll 5, between minimising (3) and restoring (10), so its hook has to
    // run while the game is suspended.
    EXPECT_LT(IndexOf("suspend"), IndexOf("A.OnFocusFalse")) << "the focus hooks (and the save) still run";
    EXPECT_LT(IndexOf("A.OnFocusFalse"), IndexOf("resume"));
}

TEST(App, PlatformFocusAndQuitReachBehaviours) {
    Journal().clear();
    App::SetWindowedPlatformFactory([] { return std::make_unique<ScriptedPlatform>(); });
    // The limit of 100 is a stop in case the quit request does not work; the run should end long
    // before it.
    EXPECT_EQ(RunApp({"--scene", "tests/Hooks", "--fixed-dt", "0.02", "--frames", "100"}), 0);
    App::SetWindowedPlatformFactory(nullptr);
    EXPECT_EQ(CountOf("A.OnFocusFalse"), 1);
    EXPECT_EQ(CountOf("A.OnFocusTrue"), 1);
    EXPECT_EQ(CountOf("A.Update"), 4) << "the quit request ends the run after its frame";
    EXPECT_EQ(CountOf("A.OnApplicationQuit"), 1);
}

TEST(App, AFocusChangeBetweenFramesReachesBehavioursAtOnce) {
    // The browser's page-hidden event: the focus-loss hooks (the game's save) must run within the
    // event, as a hidden page may run no further frame.
    Journal().clear();
    ScopedLogCapture quiet;
    // Driven by Start, Frame and Stop instead of Run, which leaves room to change the focus
    // between two frames.
    App app;
    AppSettings settings;
    settings.headless = true;
    settings.fixedDt = 0.02;
    settings.scene = "tests/Hooks";
    std::string error;
    ASSERT_TRUE(app.Start(settings, error)) << error;
    app.Frame();
    app.ChangeFocus(false);
    EXPECT_EQ(CountOf("A.OnFocusFalse"), 1) << "before any further frame";
    app.ChangeFocus(false);
    EXPECT_EQ(CountOf("A.OnFocusFalse"), 1) << "a repeated state is not sent twice";
    EXPECT_FALSE(app.hasFocus());
    app.Frame();
    app.ChangeFocus(true);
    EXPECT_EQ(CountOf("A.OnFocusTrue"), 1);
    app.Stop();
    // The focus was regained above, so this is a real change and not a repeat: the count stays at
    // 1 because the run has stopped.
    app.ChangeFocus(false);
    EXPECT_EQ(CountOf("A.OnFocusFalse"), 1) << "nothing after the run has stopped";
}

// Start-up failures end the run with the status of their kind and one line naming what and where.
TEST(App, StartUpFailuresExitWithTheirStatusAndSayWhatAndWhere) {
    // The process id keeps test processes running at the same time out of each other's files. An
    // old directory of the same name is removed first.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gs_app_failures-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "assets" / "scenes" / "tests");
    std::ofstream(dir / "bad.jsonl")
        << "{\"frame\": 1, \"key\": \"down\", \"name\": \"F1\"}\n{\"frmae\": 2}\n";
    // Well-formed JSON with one unknown field: the scene is found and read, but counts one load
    // error, unlike the scene that does not exist.
    std::ofstream(dir / "assets" / "scenes" / "tests" / "Broken.json")
        << R"({"objects": [{"name": "Boot", "components": [{"type": "Recorder", "nosuch": 1}]}]})";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::string input = (dir / "bad.jsonl").string();
    const Case cases[] = {
        {{"--input", dir.string()}, 2, "--input: " + dir.string() + ": is a directory, not an input script"},
        {{"--input", (dir / "none.jsonl").string()}, 2, "none.jsonl: no such input script"},
        {{"--input", input}, 2, "bad.jsonl:2: unknown field \"frmae\""},
        {{"--scene", "tests/NoSuchScene"}, 1, "cannot load the first scene \"tests/NoSuchScene\""},
        {{"--scene", "tests/Broken"},
         1,
         "the first scene \"tests/Broken\" (scenes/tests/Broken.json) has 1 load error(s)"},
    };
    // The assets root is a process-wide setting, kept here and put back after the loop.
    const std::filesystem::path assets = Paths::AssetsRoot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The temporary assets hold nothing but the broken scene, so the other cases need the real
        // root, where tests/Hooks is. Element 1 is the option's value.
        Paths::SetAssetsRoot(c.args[1] == "tests/Broken" ? dir / "assets" : assets);
        std::vector<std::string> args{"--headless", "--fixed-dt", "0.02", "--frames", "3"};
        // The input cases get a scene that loads, which leaves the input script as the one thing
        // that can fail. The scene cases name their own.
        if (c.args[0] == "--input") args.insert(args.end(), {"--scene", "tests/Hooks"});
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string log;
        EXPECT_EQ(RunApp(args, nullptr, nullptr, &log), c.status);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
    Paths::SetAssetsRoot(assets);
    std::filesystem::remove_all(dir);
}

// A platform that needs a display server, with none named by the environment: an error, never a
// window nobody can see.
struct DisplayPlatform : Platform {
    // Init succeeds, so the failure the test expects comes from the display check and not from the
    // platform.
    bool Init(const AppSettings&, std::string&) override { return true; }
    PlatformEvents PollEvents() override { return {}; }
    bool IsHeadless() const override { return false; }
    bool NeedsDisplay() const override { return true; }
};

TEST(App, AWindowWithoutADisplayIsAnErrorThatSaysHowToRunHeadless) {
    // An empty optional marks a variable that was not set, so that it can be unset again at the
    // end rather than set to nothing.
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        // The value is copied at once: the pointer from getenv may no longer hold after the
        // environment is changed.
        saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        unsetenv(name);
    }
    App::SetWindowedPlatformFactory([] { return std::make_unique<DisplayPlatform>(); });
    std::string log;
    EXPECT_EQ(RunApp({"--scene", "tests/Hooks", "--frames", "2"}, nullptr, nullptr, &log), 1);
    EXPECT_NE(log.find("App: no display found"), std::string::npos) << log;
    EXPECT_NE(log.find("--headless"), std::string::npos) << log;
    // The two display variables are still unset here, so naming a video driver must be enough for
    // the run to start.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // chosen on purpose: the platform may start
    EXPECT_EQ(RunApp({"--scene", "tests/Hooks", "--frames", "2"}, nullptr, nullptr, &log), 0) << log;
    App::SetWindowedPlatformFactory(nullptr);
    for (const auto& [name, value] : saved) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

// Raises a signal at a given frame, or reports a failure, from inside the run.
struct Interrupter : EngineModule {
    // 0 means that no signal is sent.
    int signal = 0;
    bool fail = false;
    std::string_view Name() const override { return "interrupter"; }
    void EndFrame() override {
        // Acts once, at the end of the third frame (counts 0, 1, 2), when that frame's Update has
        // already run.
        if (Time::FrameCount() != 2) return;
        if (signal != 0) ::kill(::getpid(), signal);
        if (fail) App::ReportFailure(1, "the picture x.png could not be written");
    }
};

TEST(App, SignalsQuitThroughTheQuitHooksAndReportedFailuresSetTheStatus) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        Journal().clear();
        auto module = std::make_unique<Interrupter>();
        // Set before registering, which takes the module over and leaves this pointer empty.
        module->signal = signal;
        EngineModules::Register(std::move(module));
        std::string err;
        // No --frames is given: the signal alone must end the run, with status 0 like an ordinary
        // quit.
        EXPECT_EQ(RunApp({"--headless", "--scene", "tests/Hooks", "--fixed-dt", "0.02"}, &err), 0) << err;
        EngineModules::Unregister("interrupter");
        EXPECT_EQ(CountOf("A.Update"), 3) << "the frame of the signal ends, then the run";
        EXPECT_EQ(CountOf("A.OnApplicationQuit"), 1);
        EXPECT_LT(IndexOf("A.OnApplicationQuit"), IndexOf("A.OnDestroy"));
        // signal() returns the handler it replaces, so getting SIG_DFL back shows that the run
        // restored the default.
        EXPECT_EQ(::signal(signal, SIG_DFL), SIG_DFL) << "the handler is gone after the run";
    }
    {
        // A reader that went away (a launcher's log pipe) does not end the run: SIGPIPE is ignored,
        // the write reports EPIPE, and the run goes on to its last frame.
        Journal().clear();
        auto module = std::make_unique<Interrupter>();
        module->signal = SIGPIPE;
        EngineModules::Register(std::move(module));
        std::string err;
        EXPECT_EQ(
            RunApp({"--headless", "--scene", "tests/Hooks", "--fixed-dt", "0.02", "--frames", "5"}, &err), 0)
            << err;
        EngineModules::Unregister("interrupter");
        // All five frames run, where a signal that quits would have stopped the count at 3.
        EXPECT_EQ(CountOf("A.Update"), 5);
        EXPECT_EQ(CountOf("A.OnApplicationQuit"), 1);
        EXPECT_EQ(::signal(SIGPIPE, SIG_DFL), SIG_DFL) << "the default is back after the run";
    }
    auto module = std::make_unique<Interrupter>();
    // With no signal set, the status of 1 passed to ReportFailure has to become the exit status of
    // the run.
    module->fail = true;
    EngineModules::Register(std::move(module));
    std::string log;
    EXPECT_EQ(RunApp({"--headless", "--scene", "tests/Hooks", "--fixed-dt", "0.02", "--frames", "5"}, nullptr,
                     nullptr, &log),
              1);
    EngineModules::Unregister("interrupter");
    EXPECT_NE(log.find("App: the picture x.png could not be written"), std::string::npos) << log;
}

// On the real clock a headless run sleeps to the target frame rate like a window does: ten frames
// at 50 per second take at least nine frame periods (without the cap they take microseconds).
TEST(App, AHeadlessRealClockRunKeepsTheTargetFrameRate) {
    struct Target : EngineModule {
        std::string_view Name() const override { return "target-rate"; }
        void Startup() override { Time::SetTargetFrameRate(50); }
    };
    EngineModules::Register(std::make_unique<Target>());
    const auto start = std::chrono::steady_clock::now();
    // Without --fixed-dt the run follows the real clock, which is what makes the frame rate count.
    EXPECT_EQ(RunApp({"--headless", "--scene", "tests/Hooks", "--frames", "10"}), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EngineModules::Unregister("target-rate");
    // The target rate outlives the run, so it is put back for the tests that follow.
    Time::SetTargetFrameRate(-1);
    // 9 x 0.02 s = 0.18 s, as ten frames have nine gaps between them. There is no upper bound,
    // since a busy machine may take longer.
    EXPECT_GE(seconds, 9 * 0.02);
}

TEST(TestHarness, FeedsScriptedInputByFrame) {
    // Notes the frames in which the button goes down, not those in which it is held.
    struct Clicks : Behaviour {
        std::vector<long> downFrames;
        void Update() override {
            if (Input::GetMouseButtonDown(0)) downFrames.push_back(Time::FrameCount());
        }
    };
    TestHarness h;
    auto* clicks = GameObject::Create("Clicks")->AddComponent<Clicks>();
    ASSERT_TRUE(h.SetInputText(R"({"frame": 2, "pointer": "down", "x": 10, "y": 20}
{"frame": 4, "pointer": "up", "x": 10, "y": 20}
{"frame": 5, "pointer": "down", "x": 30, "y": 20})"));
    // Seven frames reach past the last event. The button is held through frame 3 and released in
    // frame 4, so just the presses at 2 and 5 may be recorded.
    h.Step(7);
    EXPECT_EQ(clicks->downFrames, (std::vector<long>{2, 5}));
    // A misspelled field makes the whole script refused instead of being skipped.
    EXPECT_FALSE(h.SetInputText(R"({"frmae": 1})"));
}
