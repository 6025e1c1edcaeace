/*
 * Turns a command line into a run and its exit status. Options write into _settings, Start builds
 * up the run from the clock to the first scene, the host then calls Frame until the quit flag or
 * the frame limit ends it, and Stop takes everything down. The static calls find the app through
 * g_current; quit requests and failures are only recorded there and take effect later in the loop.
 * _started marks the span between a begun start-up and Stop, and focus changes, suspension and
 * Stop itself do nothing outside it.
 */
#include "engine/app/App.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "engine/app/Host.h"
#include "engine/app/Options.h"
#include "engine/core/Input.h"
#include "engine/core/InputRecorder.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/ScriptedInputSource.h"
#include "engine/core/Time.h"
#include "engine/scene/Assets.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneRuntime.h"

namespace engine {

namespace {

// Set by the constructor and cleared by the destructor, not owned. The static methods check it for
// null because they may be called when no app exists.
App* g_current = nullptr;

// A function-local static is built on first use, so a factory can be set even during static
// initialisation of another file. It is never deleted, so no destruction order at exit can
// invalidate it.
App::PlatformFactory& WindowedFactory() {
    static auto* f = new App::PlatformFactory();
    return *f;
}

// Five steps of 0.02 s cover 0.1 s of game time. A frame longer than that loses the rest, so the
// game slows down instead of needing ever more steps to catch up.
constexpr int kMaxFixedStepsPerFrame = 5;
constexpr double kMaxRealFrameTime = 0.25;  // a stall (debugger, swap) does not turn into a time jump
constexpr int kSuspendedPollMs = 50;        // how often a suspended app looks for the player's return

// Seconds on the steady clock, which never runs backwards when the system time is changed. Only
// differences between two calls mean anything.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A variable that is set but empty counts as unset, so DISPLAY= does not pass for a display.
bool Unset(const char* variable) {
    const char* value = std::getenv(variable);
    return value == nullptr || *value == '\0';
}

// A window needs a display. Without SDL_VIDEODRIVER set on purpose, the video layer is limited to
// the display servers the environment names, so it never quietly falls back to an invisible
// offscreen window. False (with `error`) when the environment names none.
bool ChooseDisplay(std::string& error) {
    // An explicit driver skips the display check altogether, which lets an offscreen run work with
    // neither display variable set.
    if (!Unset("SDL_VIDEODRIVER")) return true;  // chosen explicitly (offscreen, dummy, kmsdrm...)
    const bool x11 = !Unset("DISPLAY"), wayland = !Unset("WAYLAND_DISPLAY");
    if (!x11 && !wayland) {
        error =
            "no display found (DISPLAY and WAYLAND_DISPLAY are not set); to play without a window run "
            "with --headless (add --screenshot FILE to see a frame), or set SDL_VIDEODRIVER=offscreen";
        return false;
    }
    // SDL tries a comma-separated list from left to right, so with both servers named X11 comes
    // first and Wayland second. The final 1 overwrites: the variable can exist with an empty value
    // here, and without it that empty value would stay.
    setenv("SDL_VIDEODRIVER", x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland", 1);
    return true;
}

}  // namespace

// Each member is empty unless that feature is in use, and Frame tests them before every call.
// Defining the struct here keeps the two types out of the header.
struct App::InputState {
    std::optional<ScriptedInputSource> script;
    std::optional<InputRecorder> recorder;
};

App::App() : _input(std::make_unique<InputState>()) {
    g_current = this;
}

// Stops a run that is still open, so the quit hooks are not skipped. g_current is cleared only if
// it still points here, because a later App may have replaced it.
App::~App() {
    if (_started) Stop();
    if (g_current == this) g_current = nullptr;
}

App* App::Current() {
    return g_current;
}

void App::AddModule(std::unique_ptr<EngineModule> module) {
    EngineModules::Register(std::move(module));
}

void App::SetWindowedPlatformFactory(PlatformFactory factory) {
    WindowedFactory() = std::move(factory);
}

// Only raises the flag, so the frame in progress completes; Run's frame step reads it before
// starting another.
void App::Quit() {
    if (g_current != nullptr) g_current->_quit = true;
}

void App::SetSuspended(bool suspended) {
    App* app = g_current;
    // Repeated reports of the same state end here, so modules get one OnSuspend per real change
    // and _resumed is not raised for a game that never stopped.
    if (app == nullptr || !app->_started || app->_suspended == suspended) return;
    app->_suspended = suspended;
    // Read and cleared by the next full Frame, which uses it to shorten its time step.
    if (!suspended) app->_resumed = true;
    Log::Info(suspended ? "App: suspended (the player left); game time stops"
                        : "App: resumed (the player is back)");
    for (EngineModule* m : EngineModules::All()) m->OnSuspend(suspended);
}

bool App::IsSuspended() {
    return g_current != nullptr && g_current->_suspended;
}

void App::ReportFailure(int status, const std::string& what) {
    Log::Error("App: " + what);
    // Zero means no failure yet, so the first nonzero status stays and later ones are only logged.
    // Start clears it, and Run returns it only if start-up succeeded.
    if (g_current != nullptr && g_current->_failureStatus == 0) g_current->_failureStatus = status;
}

void App::SetInputScript(InputScript script) {
    _input->script.emplace(std::move(script));
}

// The callbacks keep a reference to `s` and write to it during Options::Parse, so `s` must outlive
// the registered options. Registering again replaces them by name, which points them at the new
// settings.
void App::RegisterEngineOptions(AppSettings& s) {
    Options::Register(
        {"headless", "", "off", "run without a window", [&s](std::string_view) -> std::optional<std::string> {
             s.headless = true;
             return std::nullopt;
         }});
    Options::Register({"frames", "N", "0 (until quit)", "stop after N frames", [&s](std::string_view v) {
                           // The minimum is 1 because a stored 0 stands for no limit.
                           return Options::ParseInt(v, 1, int64_t{1} << 40, s.frames);
                       }});
    Options::Register({"fixed-dt", "SECONDS", "off (real clock)",
                       "every frame lasts exactly SECONDS on a virtual clock (reproducible runs)",
                       [&s](std::string_view v) -> std::optional<std::string> {
                           // The lower bound is exclusive, so 0 is refused here and stays reserved
                           // for the real clock. The upper bound is inclusive: 1.0 passes, 1.5
                           // does not.
                           if (auto e = Options::ParseDouble(v, 0.0, s.fixedDt)) return e;
                           if (s.fixedDt > 1.0) return std::string("expected at most 1 second per frame");
                           return std::nullopt;
                       }});
    Options::Register({"seed", "N", "random", "seed of the random generator",
                       [&s](std::string_view v) -> std::optional<std::string> {
                           int64_t seed = 0;
                           // Parsed as 64 bits and limited to UINT32_MAX, so the cast below cannot
                           // lose digits.
                           if (auto e = Options::ParseInt(v, 0, UINT32_MAX, seed)) return e;
                           s.seed = static_cast<uint32_t>(seed);
                           // A separate flag is needed because 0 is a valid seed and cannot also
                           // mean that none was given.
                           s.seedGiven = true;
                           return std::nullopt;
                       }});
    // Builds a parser for a text option that refuses an empty value, as in --scene=, since an
    // empty field means the option was not given. The returned lambda refers to the field, not to
    // a copy.
    auto text = [](std::string& field, const char* what) {
        return [&field, what](std::string_view v) -> std::optional<std::string> {
            if (v.empty()) return std::string("expected ") + what;
            field = std::string(v);
            return std::nullopt;
        };
    };
    Options::Register({"data-dir", "DIR", "$XDG_DATA_HOME/gatesling",
                       "directory of the save file and other data", text(s.dataDir, "a directory")});
    Options::Register({"scene", "NAME", "firstScene of assets/settings.json", "first scene to load",
                       text(s.scene, "a scene name")});
    Options::Register(
        {"log-file", "FILE", "none", "also write the log to FILE", text(s.logFile, "a file name")});
    Options::Register(
        {"input", "FILE", "none", "play scripted input from FILE", text(s.inputFile, "a file name")});
    Options::Register({"record", "FILE", "none", "record the input of this run to FILE",
                       text(s.recordFile, "a file name")});
}

std::string App::FirstSceneFromSettings() {
    try {
        const nlohmann::json j = Assets::ReadJson("settings.json");
        LoadContext ctx("settings.json");
        // The code below relies on Fail leaving by exception: the final return dereferences `it`,
        // which is the end iterator when firstScene is missing.
        if (!j.is_object()) ctx.Fail("expected an object with \"firstScene\"");
        // "ui" belongs to the UI module (UiModule.h), which reads and checks it.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "firstScene" && it.key() != "ui") {
                // The scope carries the key while Fail runs, so the error can tell which setting
                // is meant.
                LoadContext::Scope scope(ctx, it.key());
                ctx.Fail("no setting of this name (settings: firstScene, ui)");
            }
        auto it = j.find("firstScene");
        LoadContext::Scope scope(ctx, "firstScene");
        if (it == j.end() || !it->is_string() || it->get<std::string>().empty())
            ctx.Fail("expected a scene name");
        return it->get<std::string>();
    } catch (const AssetError& e) {
        Log::Error(e.what());
        // An empty name is the failure signal; Start turns it into an error of its own.
        return {};
    }
}

// Prepares everything a frame needs and stops at the first failure with `error` filled in.
// Failures before _started is set leave modules untouched; later ones, such as a scene that does
// not load, leave the app started, so Stop still has to shut the modules down.
bool App::Start(const AppSettings& settings, std::string& error, bool loadFirstScene) {
    // Run passes _settings itself, in which case this assigns the object to itself and changes
    // nothing.
    _settings = settings;
    _quit = false;
    // The status for every failure below, except a bad input script, which sets 2.
    _startFailureStatus = 1;
    _failureStatus = 0;
    _framesRun = 0;
    _accumulator = 0;
    _suspended = _resumed = false;
    Time::Reset(settings.fixedDt > 0);
    Input::Reset();
    // Kept in a local because the recording note below must name the seed actually used, including
    // one taken from the clock.
    const uint32_t seed =
        settings.seedGiven
            ? settings.seed
            : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Random::Seed(seed);
    if (!settings.dataDir.empty()) Paths::SetPersistentDataPath(settings.dataDir);
    // Opened before the platform, so messages from its start-up can reach the file too.
    if (!settings.logFile.empty() && !Log::OpenFile(settings.logFile)) {
        error = "cannot open the log file " + settings.logFile;
        return false;
    }

    // An empty std::function tests false, so a program that never set a factory takes the headless
    // branch.
    if (!settings.headless && WindowedFactory()) {
        _platform = WindowedFactory()();
    } else {
        if (!settings.headless)
            Log::Info("App: no window platform is linked into this program; running headless");
        _platform = std::make_unique<HeadlessPlatform>();
    }
    // Must come before Init, because SDL reads the driver variable when its video layer starts.
    if (_platform->NeedsDisplay() && !ChooseDisplay(error)) return false;
    if (!_platform->Init(_settings, error)) {
        // Adds the display variables to the message, since a wrong value there is a likely cause
        // when a window cannot be opened. An unset variable shows as empty.
        if (_platform->NeedsDisplay()) {
            auto shown = [](const char* name) {
                const char* value = std::getenv(name);
                return std::string(name) + "=" + (value != nullptr ? value : "");
            };
            error += " (" + shown("DISPLAY") + ", " + shown("WAYLAND_DISPLAY") +
                     "; to play without a window run with --headless)";
        }
        return false;
    }

    if (!settings.inputFile.empty()) {
        auto parsed = InputScript::Load(settings.inputFile);
        if (!parsed) {
            error = "--input: " + parsed.error;
            // An unreadable script counts as a usage error, like a bad option value.
            _startFailureStatus = 2;
            return false;
        }
        _input->script.emplace(std::move(*parsed.script));
    }
    if (!settings.recordFile.empty()) {
        _input->recorder.emplace();
        // What an exact replay needs besides the input: the same seed and, for frame-exact timing,
        // the virtual clock (a real-clock run replays at the same moments of game time only).
        const std::string note =
            "run: --seed " + std::to_string(seed) +
            (settings.fixedDt > 0
                 ? " --fixed-dt " + nlohmann::json(settings.fixedDt).dump() +
                       "; replay with --input FILE and these options for an exact copy"
                 : "; real clock: a replay with these options presses at the same moments of game "
                   "time, but only a --fixed-dt recording replays exactly");
        if (!_input->recorder->Start(settings.recordFile, &error, note)) return false;
    }

    // Set before the modules start, so that Stop will shut them down even if the first scene
    // fails, and so that focus and suspension calls made during loading are accepted.
    _started = true;
    for (EngineModule* m : EngineModules::All()) m->Startup();

    if (loadFirstScene) {
        std::string scene = settings.scene.empty() ? FirstSceneFromSettings() : settings.scene;
        if (scene.empty()) {
            error = "no first scene: assets/settings.json names none; pass --scene NAME";
            return false;
        }
        // Loads at once instead of queueing, so the error count read below already belongs to this
        // scene.
        if (!SceneManager::LoadSceneNow(scene)) {
            error = "cannot load the first scene \"" + scene + "\"";
            return false;
        }
        // Whatever the first scene references (the configuration above all) must load: a game that
        // starts without it would sit in its first scene for ever.
        if (const int errors = SceneManager::ActiveScene().loadErrors(); errors > 0) {
            error = "the first scene \"" + scene + "\" (" + SceneManager::ScenePath(scene) + ") has " +
                    std::to_string(errors) + " load error(s), logged above";
            return false;
        }
    }
    // Taken last, so the time spent loading is not counted as part of the first frame.
    _lastFrameStart = Now();
    return true;
}

void App::Frame() {
    // Leaves before Time::BeginFrame, which is why neither game time nor the frame count seen by
    // scripts and recordings moves while suspended.
    if (_suspended) {
        SuspendedFrame();
        return;
    }
    const double frameStart = Now();
    double dt = _settings.fixedDt;
    // On the real clock, a stall of 3 s becomes a frame of 0.25 s. The lower bound of 0 rules out
    // a negative step.
    if (dt <= 0) dt = std::clamp(frameStart - _lastFrameStart, 0.0, kMaxRealFrameTime);
    // Back from a suspension: this frame lasts one frame at the target rate, not the time away.
    if (_resumed && _settings.fixedDt <= 0)
        dt = std::min(dt, 1.0 / (Time::TargetFrameRate() > 0 ? Time::TargetFrameRate() : 60));
    // Cleared under the virtual clock as well, where the frame length was not changed.
    _resumed = false;
    _lastFrameStart = frameStart;

    // 1. Platform events, scripted input, focus and quit.
    Time::BeginFrame(dt);
    // Has to run before the poll: it opens the new input frame that the polled and scripted events
    // are then added to.
    Input::BeginFrame();
    // The recorder and the script get the same pair of frame number and unscaled time, so a
    // recorded event and its replay are placed on the same scale.
    if (_input->recorder) _input->recorder->BeginFrame(Time::FrameCount(), Time::UnscaledTimeSinceStart());
    const PlatformEvents events = _platform->PollEvents();
    if (_input->script) _input->script->Feed(Time::FrameCount(), Time::UnscaledTimeSinceStart());
    // Minimised in this poll: this frame still completes; the next ones wait for the return.
    ApplyPlatformEvents(events);
    for (EngineModule* m : EngineModules::All()) m->BeginFrame();

    // 2. Fixed steps. A tiny tolerance lets a frame of exactly 0.02 s make exactly one step.
    _accumulator += Time::DeltaTime();
    const double step = Time::kFixedDeltaTime;
    int steps = 0;
    SceneRuntime::RunPendingStarts();
    // With 0.05 s accumulated, two steps run and 0.01 s carries over to the next frame. With 0.25
    // s the cap stops after five, leaving 0.15 s.
    while (_accumulator + 1e-7 >= step && steps < kMaxFixedStepsPerFrame) {
        // Raised around both the scene and the module step, so code called from either can tell it
        // is inside a fixed step.
        Time::SetInFixedStep(true);
        SceneRuntime::FixedUpdate();
        for (EngineModule* m : EngineModules::All()) m->FixedStep(Time::kFixedDeltaTime);
        Time::SetInFixedStep(false);
        _accumulator -= step;
        ++steps;
    }
    // A whole step can only be left over when the cap was hit. The remainder keeps the phase: 0.15
    // s left becomes about 0.01 s, and the seven whole steps are dropped.
    if (_accumulator >= step) _accumulator = std::fmod(_accumulator, step);  // drop the backlog
    // The tolerance lets a step run up to 1e-7 s early, which can leave a tiny negative amount.
    if (_accumulator < 0) _accumulator = 0;

    // 3-6.
    SceneRuntime::Update();
    SceneRuntime::AdvanceRoutines();
    for (EngineModule* m : EngineModules::All()) m->AfterUpdate();
    for (EngineModule* m : EngineModules::All()) m->Animate();
    SceneRuntime::LateUpdate();
    for (EngineModule* m : EngineModules::All()) m->LateFrame();

    // 7. Render and the GUI pass.
    for (EngineModule* m : EngineModules::All()) m->Render();
    static std::vector<EngineModule*> gui;  // kept between frames: the pass allocates nothing
    // Clearing a vector keeps its capacity, so later frames reuse the storage.
    gui.clear();
    // Only modules whose BeginGUI returned true are remembered, so each EndGUI below matches a
    // pass that was opened. With none, OnGUI is skipped too.
    for (EngineModule* m : EngineModules::All())
        if (m->BeginGUI()) gui.push_back(m);
    if (!gui.empty()) {
        SceneRuntime::OnGUI();
        for (EngineModule* m : gui) m->EndGUI();
    }
    _platform->Present();

    // 8. End of frame.
    SceneRuntime::FlushDestroys();
    // Scenes are replaced only here, after updating and drawing are over, so no loop above loses
    // its objects halfway through.
    SceneManager::ProcessPendingLoad();
    for (EngineModule* m : EngineModules::All()) m->EndFrame();
    Time::EndFrame();
    ++_framesRun;

    const int fps = Time::TargetFrameRate();
    // Headless runs on the real clock keep the rate too: without a display to pace them they would
    // spin through hundreds of thousands of frames a second.
    if (fps > 0 && !Time::IsVirtualClock() && _platform->WantsFrameCap() && !host::PacesFrames()) {
        // The deadline counts from the start of the frame, so the work is part of the budget: at
        // 60 fps, a frame that took 5 ms sleeps about 11.7 ms. An overrun leaves a negative rest
        // and no sleep.
        const double until = frameStart + 1.0 / fps;
        const double left = until - Now();
        if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
}

void App::ApplyPlatformEvents(const PlatformEvents& events) {
    // Every change is applied in order, not just the last, so a loss and a return within one poll
    // still run the focus-loss hooks.
    for (bool focus : events.focus) ChangeFocus(focus);
    if (!host::ReportsVisibility())
        for (bool visible : events.visible) SetSuspended(!visible);
    if (events.quitRequested) _quit = true;
}

// Replaces the whole frame while suspended. Resuming only changes flags, so the game moves again
// with the next call to Frame.
void App::SuspendedFrame() {
    // Only the platform is polled: its events may bring the player back, change the focus (the
    // game saves on focus loss) or quit. Input edges of this poll are dropped with it.
    Input::BeginFrame();
    ApplyPlatformEvents(_platform->PollEvents());
    // Suspended frames count towards --frames too, so a limited run still ends while the window is
    // hidden.
    ++_framesRun;
    // Sleeping 50 ms gives about 20 polls a second instead of a busy loop.
    if (!Time::IsVirtualClock() && !host::PacesFrames())
        std::this_thread::sleep_for(std::chrono::milliseconds(kSuspendedPollMs));
    // Moves the reference along with the wait, so the first frame after the return does not
    // measure the whole absence.
    _lastFrameStart = Now();
}

void App::ChangeFocus(bool focus) {
    if (!_started || focus == _hasFocus) return;
    // Stored before the broadcast, so a hook that asks hasFocus sees the new state.
    _hasFocus = focus;
    SceneRuntime::BroadcastFocus(focus);
}

// The order matters: quit hooks run while scenes, modules and platform all still exist, modules
// shut down before the scenes are reset, and the platform goes after both.
void App::Stop() {
    if (!_started) return;
    // Cleared first, so a Stop, focus change or suspension triggered from a quit hook returns
    // without effect.
    _started = false;
    SceneRuntime::BroadcastQuit();
    for (EngineModule* m : EngineModules::All()) m->Shutdown();
    SceneRuntime::Reset();
    if (_platform) _platform->Shutdown();
    _platform.reset();
    if (_input->recorder) _input->recorder->Stop();
    _input->recorder.reset();
    _input->script.reset();
    // Closed last, so messages logged during the shutdown still reach the file.
    Log::CloseFile();
}

int App::Run(int argc, const char* const* argv) {
    RegisterEngineOptions(_settings);
    const Options::ParseResult parsed = Options::Parse(argc, argv);
    // Tested before the help flag, so a command line with both --help and a bad option reports the
    // error and exits with 2.
    if (!parsed.ok) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.helpRequested) {
        std::fputs(Options::HelpText(argc > 0 ? argv[0] : "gatesling").c_str(), stdout);
        return 0;
    }
    host::Install();
    // Shared, not on this stack: in the browser the frames run after Run and main have returned.
    auto started = std::make_shared<bool>(false);
    return host::Run({
        .start =
            [this, started] {
                std::string error;
                *started = Start(_settings, error);
                if (!*started) Log::Error("App: " + error);
                return *started;
            },
        .frame =
            [this] {
                // Tested before the frame runs: with --frames 3, counts 0, 1 and 2 each run a
                // frame and 3 ends the loop.
                if (_quit || (_settings.frames > 0 && _framesRun >= _settings.frames)) return false;
                Frame();
                return true;
            },
        .stop =
            [this, started] {
                const int startStatus = _startFailureStatus;
                Stop();
                // A failed start returns its own status; otherwise the result is the first
                // reported failure, or 0. The stop step runs in both cases.
                return *started ? _failureStatus : startStatus;
            },
    });
}

}  // namespace engine
