// The browser's host (Host.h): the page drives the frames, links open in a new tab, reachability
// is the page's online flag, and the page's lifecycle reaches the game.
//
// The persistent data directory is an IndexedDB store mounted by engine/app/web/pre.js (loaded with the
// program) before main runs; DataSync::Flush asks that script to copy the directory out to it.
// When the page is hidden (tab switched, window minimised, page closed: visibilitychange to
// hidden, pagehide) the script calls gatesling_page_visibility at once, inside the event: the app
// loses focus there and then, so the focus-loss save is written and flushed before the page may
// be frozen or closed, not in a next frame that a hidden page may never run; then the app is
// suspended (App::SetSuspended), as a minimised window suspends it: frames that still come only
// poll, no game time passes, and the modules hear of it (the audio device pauses, and this host's
// PageModule suspends the page's audio context). Shown again, the app resumes and regains focus.
// SDL's own hidden and shown window events are not used here (ReportsVisibility).
#include <emscripten.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/app/App.h"
#include "engine/app/Host.h"
#include "engine/core/DataSync.h"
#include "engine/core/Log.h"
#include "engine/core/Url.h"
#include "engine/scene/EngineModule.h"

namespace engine::host {

namespace {

RunSteps* g_steps = nullptr;

// Time spent inside frames (the game's own work, without the browser's wait for the next
// animation frame), for gatesling_frame_ms.
double g_frameMsTotal = 0;
long g_framesTimed = 0;

void RunFrame() {
    const double begin = emscripten_get_now();
    const bool more = g_steps->frame();
    g_frameMsTotal += emscripten_get_now() - begin;
    ++g_framesTimed;
    if (more) return;
    emscripten_cancel_main_loop();
    const int status = g_steps->stop();
    Log::Info("App: the run ended with status " + std::to_string(status));
    EM_ASM(
        {
            if (Module.onGameExit) Module.onGameExit($0);
        },
        status);
}

}  // namespace

int Run(RunSteps steps) {
    g_steps = new RunSteps(std::move(steps));  // lives as long as the page
    if (!g_steps->start()) {
        const int status = g_steps->stop();
        EM_ASM(
            {
                if (Module.onGameExit) Module.onGameExit($0);
            },
            status);
        return status;
    }
    // 0 frames a second: every animation frame of the page. Not simulating an endless loop: that
    // unwinds the stack with a JavaScript exception, which runs the destructors on the way (the
    // App's among them); main returns instead, and the runtime stays for the frames.
    emscripten_set_main_loop(RunFrame, 0, false);
    // Without a page (Node.js: scripted runs) nothing is shown: frames follow each other at once.
    if (!g_steps->paced || EM_ASM_INT({ return Module.gsHasPage(); }) == 0)
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 1);
    return 0;
}

bool PacesFrames() {
    return true;
}

bool ReportsVisibility() {
    return true;
}

namespace {

// The page's side of a suspension: the Web Audio context stops (SDL's paused device would still
// keep it running), and Module.gsSuspended tells the page.
class PageModule final : public EngineModule {
public:
    std::string_view Name() const override { return "page"; }
    void OnSuspend(bool suspended) override {
        EM_ASM(
            {
                Module.gsSuspended = $0 != 0;
                var context = Module.SDL2 && Module.SDL2.audioContext;
                if (context) {
                    if ($0)
                        context.suspend();
                    else
                        context.resume();
                }
            },
            suspended ? 1 : 0);
    }
};

}  // namespace

void Install() {
    // The JavaScript side is engine/app/web/pre.js's Module.gsOpenUrl and Module.gsOnline.
    Url::SetOpener([](const std::string& url) {
        const int opened = EM_ASM_INT({ return Module.gsOpenUrl(UTF8ToString($0)); }, url.c_str());
        if (opened == 0) Log::Warning("Url: the page could not open \"" + url + "\"");
        return opened != 0;
    });
    SetNetworkReachableProbe([] { return EM_ASM_INT({ return Module.gsOnline(); }) != 0; });
    DataSync::SetFlusher([] {
        EM_ASM({
            if (Module.gsSyncData) Module.gsSyncData();
        });
    });
    if (EngineModules::Find("page") == nullptr) EngineModules::Register(std::make_unique<PageModule>());
}

void ReportGameState(const char* state, int level) {
    EM_ASM(
        {
            Module.gsState = UTF8ToString($0);
            Module.gsLevel = $1;
        },
        state, level);
}

}  // namespace engine::host

extern "C" {

// The browser's C library has no inotify: asset watching (hot reload) finds it unavailable.
int inotify_init1(int) {
    errno = ENOSYS;
    return -1;
}
int inotify_add_watch(int, const char*, uint32_t) {
    errno = ENOSYS;
    return -1;
}
int inotify_rm_watch(int, int) {
    errno = ENOSYS;
    return -1;
}

// Mean milliseconds the frames since the last reset spent in the game's own work (0 without
// frames); `reset` starts a new measurement. For figures and tests: Module._gatesling_frame_ms(1).
EMSCRIPTEN_KEEPALIVE double gatesling_frame_ms(int reset) {
    const double mean =
        engine::host::g_framesTimed > 0 ? engine::host::g_frameMsTotal / engine::host::g_framesTimed : 0;
    if (reset != 0) {
        engine::host::g_frameMsTotal = 0;
        engine::host::g_framesTimed = 0;
    }
    return mean;
}

// The page was hidden (visible = 0) or shown again (1). Called by engine/app/web/pre.js from the event.
EMSCRIPTEN_KEEPALIVE void gatesling_page_visibility(int visible) {
    engine::App* app = engine::App::Current();
    if (app == nullptr) return;
    if (visible != 0) {
        engine::Log::Info("App: the page is visible");
        engine::App::SetSuspended(false);  // the hidden time is no game time
        app->ChangeFocus(true);
    } else {
        engine::Log::Info("App: the page is hidden");
        app->ChangeFocus(false);  // the focus-loss save, inside the event
        engine::App::SetSuspended(true);
    }
}

}  // extern "C"
