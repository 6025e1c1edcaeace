// What differs between the system the game runs on: a desktop process, or a web page (the
// WebAssembly build). Code that must behave differently asks here instead of testing the
// compiler target itself; HostNative.cpp and web/HostWeb.cpp implement it.
#pragma once

#include <functional>

namespace engine::host {

#ifdef __EMSCRIPTEN__
inline constexpr bool kBrowser = true;
#else
inline constexpr bool kBrowser = false;
#endif

// The run of the app, as the host drives it: `start` once (false: the run ends at once), then
// `frame` again and again until it returns false, then `stop`, whose value is the exit status.
struct RunSteps {
    std::function<bool()> start;
    std::function<bool()> frame;
    std::function<int()> stop;
    // False: the frames are not shown, so the browser does not pace them either; each follows the
    // last as soon as the page has handled its events (a measurement run).
    bool paced = true;
};
// Desktop: a plain loop, in which SIGINT, SIGTERM and SIGHUP end the run like a closed window (and
// SIGPIPE is ignored); returns
// the status. Browser: one frame per animation frame of the page (the browser paces them); the
// call returns 0 at once after `start` and the frames run after main has returned (the page
// keeps the program alive), so whatever the steps use must outlive main: the App is a static.
int Run(RunSteps steps);

// Whether the host itself paces frames (the app's frame-rate cap then never sleeps).
bool PacesFrames();

// Whether the host itself tells the app when the player leaves and comes back (App::SetSuspended),
// so the platform's window events saying the same are not used: the browser, where the page's
// lifecycle calls it inside the event. Otherwise the window's hidden and shown events do it.
bool ReportsVisibility();

// Installs what the host provides to the engine: in the browser, opening links in a new tab,
// network reachability from the page, and the page's lifecycle (hidden, shown, closed) turned
// into focus changes (the focus-loss save) and the app's suspension, which the host's own module
// hears of too (EngineModule::OnSuspend: the page's audio context is suspended). Nothing on the
// desktop.
void Install();

// Tells the host where the game is ("lobby", "battle", "win", "fail") and at which level, as the
// player sees it. The browser keeps it in Module.gsState and Module.gsLevel for the page and its
// tests; the desktop has no use for it.
void ReportGameState(const char* state, int level);

}  // namespace engine::host
