// The app: command line, main loop and shutdown. One App per process (tests use TestHarness).
//
// The frame, in order (each stage's callee in brackets):
//   1. Input::BeginFrame; platform events into Input; the --input script's due events; focus and
//      quit [Platform::PollEvents, SceneRuntime::BroadcastFocus]; modules [BeginFrame].
//   2. Start for behaviours that have not started [SceneRuntime::RunPendingStarts]; then fixed
//      steps of 0.02 s, as many as the accumulated scaled time allows, at most 5 per frame (the
//      rest of the backlog is dropped): [SceneRuntime::FixedUpdate], then [module FixedStep].
//   3. Start, then Update [SceneRuntime::Update].
//   4. Coroutines and tweens [SceneRuntime::AdvanceRoutines].
//   5. [module AfterUpdate] (navigation), then [module Animate] (animators, events).
//   6. LateUpdate [SceneRuntime::LateUpdate], then [module LateFrame].
//   7. Render: [module Render]; the GUI pass: [module BeginGUI], [SceneRuntime::OnGUI], [EndGUI];
//      [Platform::Present].
//   8. End of frame: deferred destroys [SceneRuntime::FlushDestroys], the requested scene
//      replacement [SceneManager::ProcessPendingLoad], [module EndFrame], Time::EndFrame, and the
//      frame-rate cap (Time::TargetFrameRate), which sleeps in windowed play
//      (Platform::WantsFrameCap), never under --fixed-dt, and never where the host paces the frames
//      itself (host::PacesFrames: the browser).
// The run ends after --frames N frames, on a platform quit (window closed), on SIGINT, SIGTERM or
// SIGHUP (closed terminal), or on App::Quit() (SIGPIPE is ignored during the run: a failed write
// reports EPIPE where it happens); then OnApplicationQuit is sent, modules shut down, every scene
// is unloaded. Signals are the desktop host's (HostNative.cpp); the browser has none.
// So an interrupted run still passes the quit hooks (the game saves there). A second signal while
// quitting ends the process at once.
//
// Exit status of Run: 0 after a clean run; 1 when start-up fails (no display for a window, the
// first scene missing or loaded with errors, a platform error) or when a module reported a failure
// during the run (ReportFailure, e.g. a screenshot that could not be written); 2 for a usage error
// (an unknown option or bad value, an --input script that cannot be read or parsed). Each failure
// is one line on the log saying what went wrong and where.
//
// Time: with --fixed-dt S every frame lasts exactly S seconds of a virtual clock (real-time waits
// follow it); otherwise frame times come from the steady clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/Platform.h"
#include "engine/core/InputScript.h"

namespace engine {

class EngineModule;

struct AppSettings {
    bool headless = false;
    int64_t frames = 0;  // 0: until quit
    double fixedDt = 0;  // seconds per frame; 0: real clock
    bool seedGiven = false;
    uint32_t seed = 0;
    std::string dataDir;  // "" : the default persistent data path
    std::string scene;    // "" : firstScene of assets/settings.json
    std::string logFile;
    std::string inputFile;
    std::string recordFile;
};

class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The running app, or null.
    static App* Current();

    // Registers a module (EngineModules::Register). Before Run.
    void AddModule(std::unique_ptr<EngineModule> module);
    // The windowed platform used when --headless is not given. Without one the app runs headless.
    using PlatformFactory = std::function<std::unique_ptr<Platform>()>;
    static void SetWindowedPlatformFactory(PlatformFactory factory);

    // Parses, starts, loops, shuts down. Returns the process exit status: 0, 1 (start-up failed:
    // no first scene, platform error) or 2 (bad command line).
    int Run(int argc, const char* const* argv);

    // Ends the run after the current frame.
    static void Quit();

    // Stops the game while the player is away, and resumes it. The windowed platform calls it when
    // the window is minimised or hidden and again when it is restored or shown; in the browser the
    // host calls it from the page's lifecycle events instead (host::ReportsVisibility). While suspended a
    // frame only polls the platform (focus changes still reach the focus hooks, so the focus-loss save is as
    // before) and waits: no game time passes, nothing updates or draws, and modules hear of it
    // (EngineModule::OnSuspend: the audio device pauses). The first frame after resuming lasts one
    // frame, not the time spent away, so nothing catches up in a burst. Calls that change nothing
    // do nothing; without a running app it does nothing.
    static void SetSuspended(bool suspended);
    static bool IsSuspended();
    // Records that the run failed (logged as an error): Run then exits with `status` (1 or 2;
    // the first report wins) even if the run goes on to its end.
    static void ReportFailure(int status, const std::string& what);

    const AppSettings& settings() const { return _settings; }
    int64_t framesRun() const { return _framesRun; }

    // The scene named by assets/settings.json ("firstScene"), or "" (with an error) when unreadable.
    static std::string FirstSceneFromSettings();

    // ---- pieces of Run, for the test harness ---------------------------------------------------
    static void RegisterEngineOptions(AppSettings& settings);
    // Time, log, platform, input script, modules and (when asked) the first scene. On failure,
    // `error` says what and startFailureStatus() is the exit status (1, or 2 for usage errors).
    bool Start(const AppSettings& settings, std::string& error, bool loadFirstScene = true);
    int startFailureStatus() const { return _startFailureStatus; }
    void Frame();  // one frame, steps 1-8 (while suspended: only the platform's events)
    void Stop();   // quit hooks, modules, unload
    bool quitRequested() const { return _quit; }
    // A focus change (false: lost). Frames pass on the platform's ones; the host calls it between
    // frames when the page is hidden, so the focus-loss hooks (the save) run at once: a hidden
    // page may never run another frame. A change to the focus the app already has does nothing.
    void ChangeFocus(bool focus);
    bool hasFocus() const { return _hasFocus; }
    // Replaces the scripted input (frames counted from the run's start).
    void SetInputScript(InputScript script);

private:
    void ApplyPlatformEvents(const PlatformEvents& events);
    void SuspendedFrame();

    AppSettings _settings;
    std::unique_ptr<Platform> _platform;
    struct InputState;
    std::unique_ptr<InputState> _input;
    int64_t _framesRun = 0;
    double _accumulator = 0;
    double _lastFrameStart = 0;
    bool _quit = false;
    bool _started = false;
    bool _hasFocus = true;
    bool _suspended = false;
    bool _resumed = false;  // the next frame is the first after a suspension
    int _startFailureStatus = 1;
    int _failureStatus = 0;  // from ReportFailure
};

}  // namespace engine
